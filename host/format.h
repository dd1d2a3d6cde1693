// The output formats of varns-roll, as one table of plain entries: each format is three pure
// functions that turn a run's head, one character and its end into text. The run loop
// (host/main.cpp) writes what they return through host/output/output.h, so a format never writes,
// flushes or fails by itself; a character's text is written whole or not at all.
//
// A new format is one entry in the table of format.cpp and the file with its functions.
// The table is constant; any thread may read it and call its functions.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/character.h"
#include "host/stats.h"

namespace host {

// What a run rolls: the same for every character of it.
struct RunInfo {
    Kind kind = Kind::monster;
    std::uint32_t seed = 0;  // VARNSGEN_SEED of the run
    long long count = 0;     // characters asked for
};

// Which character of the run this is: `index` counts from 1. With the run's seed, `--seed
// seed -n index` rolls it again as its last character.
struct CharacterId {
    std::uint32_t seed = 0;
    long long index = 0;
};

// The heading a character shows in every format: its class title (SafeText).
std::string CharacterTitle(const Character& character);

// "seed 7, #3": how to get the character back.
std::string SeedLine(const CharacterId& id);

struct Format {
    const char* name;     // as given to --format
    const char* summary;  // one line for --help
    // Text before the first character (a CSV header, a document's head); may be empty.
    std::string (*begin)(const RunInfo& run);
    // One character's whole text, with whatever separates it from the character before it
    // (id.index > 1).
    std::string (*character)(const Character& character, const CharacterId& id);
    // Text after the last character written, also when a run stops early; may be empty.
    std::string (*end)(const RunInfo& run);
    // The --stats summary in this format, or null where the format has none (the plain text
    // summary is --stats without --format). `what` names the characters and the seed.
    std::string (*stats)(const Stats& stats, Kind kind, const std::string& what);
};

// Every format, the default (the sheet) first.
std::span<const Format> Formats();

// The format named `name`, or null.
const Format* FindFormat(std::string_view name);

// Empty text, for a format without a head or an end.
std::string NoText(const RunInfo& run);

}  // namespace host
