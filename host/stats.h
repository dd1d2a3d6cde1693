// The --stats summary: how often each class came up, and the minimum, mean and maximum of every
// rolled field with a small text histogram. One Stats belongs to one thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/character.h"

namespace host {

struct FieldStats {
    std::string label;
    std::map<int, std::int64_t> counts;  // value -> how many characters had it
};

struct Stats {
    std::int64_t characters = 0;
    std::map<std::string, std::int64_t> classes;  // ClassLabel -> count
    std::vector<FieldStats> fields;               // in the sheet's order; the last is "Notes"
};

// The labels that Stats reports, in order: "Attribute 1" ... "Attribute 7", "Speed",
// "Creature score", ..., "Notes".
std::vector<std::string> StatLabels();

void AddCharacter(Stats& stats, const Character& character);

// The printed summary; `what` names the characters, e.g. "monster".
std::string FormatStats(const Stats& stats, const std::string& what);

// A histogram of the counts: `bins` characters from min to max, each bin drawn from
// " .:-=+*#%@" by its share of the fullest bin (an empty bin is a space, any other at least '.').
// Fewer bins when there are fewer distinct values than bins.
std::string Histogram(const std::map<int, std::int64_t>& counts, int bins);

}  // namespace host
