// The benchmark's shared library of rolls (bench/shared_roll.cpp), built as libvarnsgen.so is:
// `calls` generator-like calls of 16 rolls of `dice` six-sided dice each (1 to 4, or 8), either
// on a RandomContext (the thread's state read and stored once per call, through the library's
// TLS access) or on `state`, a local of the caller's with no TLS at all; the sums of the results.
// Each touches only the calling thread's state.
#pragma once

#include <cstdint>

#define SHARED_ROLL_EXPORT __attribute__((visibility("default")))

SHARED_ROLL_EXPORT int SharedContextCalls(int calls, int dice);
SHARED_ROLL_EXPORT int SharedBareCalls(std::uint32_t& state, int calls, int dice);
SHARED_ROLL_EXPORT void SharedSeed(std::uint32_t seed);
