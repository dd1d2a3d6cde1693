// The plug-in's random source and dice roller.
//
// One linear congruential state per thread (state = state * 22695477 + 1 mod 2^32, output bits
// 16 to 30), so calls on different threads never disturb each other's sequences. A thread that
// was never seeded draws from state 1; on Linux, which does not tell a library about new
// threads, a thread that draws before it was seeded is seeded from time() at its first draw.
// Every function here touches only the calling thread's state.
#pragma once

#include <cstdint>

// Sets the calling thread's state to `seed`.
void SeedRandom(std::uint32_t seed);

// Advances the calling thread's state and returns bits 16 to 30 of the new state (0 to 32767).
int NextRandom();

// Rolls `count` dice of `sides` sides and returns (add + sum) * multiplier + post, wrapping
// around in two's complement instead of overflowing. Draws exactly one number per die, in die
// order: none when `sides` is 0 (the result is then 0) or `count` is 0 or less. A die shows
// (r % sides) + 1 with a truncating remainder, so negative sides roll like positive ones.
int Roll(int count, int sides, int add, int multiplier, int post);
