// The --stats summary: how often each class came up, and the minimum, mean and maximum of every
// rolled field with a small text histogram. One Stats belongs to one thread.
//
// Adding a character costs no allocation and no formatting once each field's range and each
// class have been seen: counts live in dense arrays that grow only when a value falls outside
// the range seen so far (a field whose values spread wider than kDenseSpan switches to a map).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/character.h"

namespace host {

// The fields that Stats reports, in sheet order: the eight attributes, the pools and body
// values, the five bonuses, the threshold, the nine extra bonuses and the number of notes.
constexpr std::size_t kStatFields = 8 + 8 + 5 + 1 + 9 + 1;

// Widest range of values a field counts densely.
constexpr std::int64_t kDenseSpan = 1 << 16;

struct FieldStats {
    std::int64_t n = 0;
    int min = 0;
    int max = 0;
    std::int64_t sum = 0;                // int32 values: no overflow below 2^32 characters
    int low = 0;                         // the value that dense[0] counts
    std::vector<std::int64_t> dense;     // dense[v - low]: characters with value v
    std::map<int, std::int64_t> sparse;  // used instead of `dense` once the span is too wide
};

struct ClassCount {
    std::string name;  // ClassLabel
    std::int64_t count = 0;
};

struct Stats {
    std::int64_t characters = 0;
    std::vector<ClassCount> classes;  // in the order they first came up
    std::array<FieldStats, kStatFields> fields;
};

// The labels of the fields, in order: "Attribute 1" ... "Attribute 7", "Speed",
// "Creature score", ..., "Notes".
const std::array<const char*, kStatFields>& StatLabels();

void AddValue(FieldStats& field, int value);
void AddCharacter(Stats& stats, const Character& character);

// The counts of one field, by value.
std::map<int, std::int64_t> FieldCounts(const FieldStats& field);

// The printed summary; `what` names the characters, e.g. "monster".
std::string FormatStats(const Stats& stats, const std::string& what);

// A histogram of the counts: `bins` characters from min to max, each bin drawn from
// " .:-=+*#%@" by its share of the fullest bin (an empty bin is a space, any other at least '.').
// Fewer bins when there are fewer distinct values than bins.
std::string Histogram(const std::map<int, std::int64_t>& counts, int bins);

}  // namespace host
