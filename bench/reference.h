// What the benchmarks need to know about the plug-in from outside: the random source's steps,
// worked out independently, and releasing a record's notes as a host does.
#pragma once

#include <cstdint>

#include "plugin/record.h"

namespace bench {

// The random source's step and output: state * 22695477 + 1 mod 2^32, bits 16 to 30.
inline std::uint32_t LcgStep(std::uint32_t state) {
    return state * 22695477u + 1u;
}
inline int LcgOutput(std::uint32_t state) {
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

// How many numbers the calling thread drew since SeedRandom(seed): reads the next three draws
// and finds where they stand in the sequence of `seed` (-1 if not within `limit` draws). Draws
// three numbers itself.
int DrawsSince(std::uint32_t seed, int limit = 100000);

// The smallest seed from 1 up whose `draw`-th number (1 = the first) gives a 1d`sides` roll
// from `low` to `high`.
std::uint32_t SeedForRoll(int draw, int sides, int low, int high);

// Deletes every node that `record.notes` leads to; returns how many there were.
int ReleaseNotes(Record& record);

}  // namespace bench
