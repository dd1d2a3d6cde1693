// What the benchmarks need to know about the plug-in from outside: where the calling thread
// stands in a seed's sequence, and releasing a record's notes as a host does.
#pragma once

#include <varnsgen/record.h>

#include <cstdint>

#include "tests/support/reference_random.h"

namespace bench {

using reference::Output;
using reference::Step;

// How many numbers the calling thread drew since SeedRandom(seed): reads the next three draws
// and finds where they stand in the sequence of `seed` (-1 if not within `limit` draws). Draws
// three numbers itself.
int DrawsSince(std::uint32_t seed, int limit = 100000);

// Deletes every node that `record.notes` leads to; returns how many there were.
int ReleaseNotes(Record& record);

}  // namespace bench
