// The benchmark's shared library of Roll (bench/shared_roll.cpp): `calls` rolls of Roll, or of
// the same steps and remainders on `state`, each loop behind one call; the sums of the results.
// Each touches only the calling thread's state.
#pragma once

#include <cstdint>

#define SHARED_ROLL_EXPORT __attribute__((visibility("default")))

SHARED_ROLL_EXPORT int SharedRolls(int calls, int count, int sides, int add, int multiplier,
                                   int post);
SHARED_ROLL_EXPORT int SharedBareRolls(std::uint32_t& state, int calls, int count, int sides,
                                       int add, int multiplier, int post);
SHARED_ROLL_EXPORT void SharedSeed(std::uint32_t seed);
