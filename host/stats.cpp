/*
 * Gathers a character's integer fields into one fixed-order array, counts each field by value and
 * renders the counts as a text table. AddCharacter feeds a Stats one record at a time: it counts
 * values inside the range seen so far itself and passes the others to AddValue, which widens the
 * range or moves the field to its map. FormatStats reads the result through FieldCounts, which
 * gives both storage forms the same shape, and Histogram. A field is known only by its position,
 * so FieldValues, StatLabels and Stats::fields must agree on it.
 */
#include "host/stats.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace host {
namespace {

// The record's reported fields in sheet order, as they are collected.
std::array<int, kStatFields> FieldValues(const Record& r) {
    // One index runs on through all the groups, so adding or moving a group here shifts every
    // later field and needs the same change in StatLabels.
    std::array<int, kStatFields> values{};
    std::size_t i = 0;
    for (int a : r.attributes)
        values[i++] = a;
    for (int v : {r.creature_score, r.ppe, r.psionic_points, r.vitality, r.structure_points, r.mdc,
                  r.size, r.attacks}) {
        values[i++] = v;
    }
    for (int b : r.bonuses)
        values[i++] = b;
    values[i++] = r.psionic_threshold;
    for (int b : r.extra_bonuses)
        values[i++] = b;
    values[i++] = static_cast<int>(CountNotes(r.notes));
    return values;
}

// The arguments are passed as long long, double, long long, and the format must expect them in
// that order. Text beyond 127 characters is cut.
std::string Format(const char* format, long long a, double b, long long c) {
    char line[128];
    std::snprintf(line, sizeof line, format, a, b, c);
    return line;
}

}  // namespace

const std::array<const char*, kStatFields>& StatLabels() {
    // Too many labels fail to compile, but too few leave null pointers at the end, from which
    // FormatStats would build a string.
    static const std::array<const char*, kStatFields> labels = {"Attribute 1",
                                                                "Attribute 2",
                                                                "Attribute 3",
                                                                "Attribute 4",
                                                                "Attribute 5",
                                                                "Attribute 6",
                                                                "Attribute 7",
                                                                "Speed",
                                                                "Creature score",
                                                                "PPE",
                                                                "Psionic points",
                                                                "Vitality",
                                                                "Structure points",
                                                                "MDC",
                                                                "Size",
                                                                "Attacks",
                                                                "Bonus 1",
                                                                "Bonus 2",
                                                                "Bonus 3",
                                                                "Bonus 4",
                                                                "Bonus 5",
                                                                "Psionic threshold",
                                                                "Extra bonus 1",
                                                                "Extra bonus 2",
                                                                "Extra bonus 3",
                                                                "Extra bonus 4",
                                                                "Extra bonus 5",
                                                                "Extra bonus 6",
                                                                "Extra bonus 7",
                                                                "Extra bonus 8",
                                                                "Extra bonus 9",
                                                                "Notes"};
    return labels;
}

void AddValue(FieldStats& field, int value) {
    if (field.n == 0 || value < field.min) field.min = value;
    if (field.n == 0 || value > field.max) field.max = value;
    ++field.n;
    field.sum += value;
    // A filled map marks a field that has switched for good: dense stays empty from then on.
    if (!field.sparse.empty()) {
        ++field.sparse[value];
        return;
    }
    if (field.dense.empty()) {
        // The first value becomes a range of one, so the offset below is 0 and the increment at
        // the end counts it.
        field.low = value;
        field.dense.assign(1, 0);
    }
    const auto size = static_cast<std::int64_t>(field.dense.size());
    std::int64_t offset = std::int64_t{value} - field.low;
    if (offset < 0 || offset >= size) {
        // A new extreme: widen the range, or count by map from now on if it grew too wide.
        const std::int64_t low = std::min<std::int64_t>(field.low, value);
        const std::int64_t high = std::max<std::int64_t>(field.low + size - 1, value);
        // With only 0 seen, the value 65535 gives a span of 65536 and stays dense, while 65536
        // gives 65537 and moves the field to the map.
        if (high - low + 1 > kDenseSpan) {
            for (std::int64_t i = 0; i < size; ++i) {
                const std::int64_t count = field.dense[static_cast<std::size_t>(i)];
                if (count != 0) field.sparse[static_cast<int>(field.low + i)] = count;
            }
            field.dense.clear();
            ++field.sparse[value];
            return;
        }
        // With 5 to 7 counted and 3 arriving, the new range 3 to 7 has five slots and the old
        // counts start at slot 2. The copy needs the old field.low, so that is updated only
        // afterwards.
        std::vector<std::int64_t> grown(static_cast<std::size_t>(high - low + 1), 0);
        std::copy(field.dense.begin(), field.dense.end(),
                  grown.begin() + static_cast<std::ptrdiff_t>(field.low - low));
        field.dense.swap(grown);
        field.low = static_cast<int>(low);
        offset = std::int64_t{value} - field.low;
    }
    ++field.dense[static_cast<std::size_t>(offset)];
}

void AddCharacter(Stats& stats, const Character& character) {
    const std::array<int, kStatFields> values = FieldValues(character.record);
    for (std::size_t i = 0; i < kStatFields; ++i) {
        FieldStats& field = stats.fields[i];
        // Nearly every value falls within the dense range, which runs from the field's minimum
        // to its maximum: count it there. The rest (a first value, a new extreme, a field counted
        // by map, whose dense range is empty) takes the general path.
        const std::int64_t offset = std::int64_t{values[i]} - field.low;
        // A value inside the range cannot be a new extreme, so min and max need no update here.
        if (offset >= 0 && offset < static_cast<std::int64_t>(field.dense.size())) {
            ++field.n;
            field.sum += values[i];
            ++field.dense[static_cast<std::size_t>(offset)];
        } else {
            AddValue(field, values[i]);
        }
    }

    const std::string_view label = ClassLabel(character);
    ++stats.characters;
    // A linear search that keeps the classes in order of first appearance; the label is copied
    // into a string only when no entry matches.
    for (ClassCount& seen : stats.classes) {
        if (seen.name == label) {
            ++seen.count;
            return;
        }
    }
    stats.classes.push_back({std::string(label), 1});
}

// Values that never occurred are left out, so the first and last keys are the field's minimum and
// maximum, which Histogram relies on.
std::map<int, std::int64_t> FieldCounts(const FieldStats& field) {
    if (!field.sparse.empty()) return field.sparse;
    std::map<int, std::int64_t> counts;
    for (std::size_t i = 0; i < field.dense.size(); ++i) {
        if (field.dense[i] != 0) {
            // The index is made signed before the addition, since low may be negative.
            counts[static_cast<int>(field.low + static_cast<std::int64_t>(i))] = field.dense[i];
        }
    }
    return counts;
}

std::string Histogram(const std::map<int, std::int64_t>& counts, int bins) {
    if (counts.empty() || bins <= 0) return "";
    const long long low = counts.begin()->first;
    const long long high = counts.rbegin()->first;
    const long long span = high - low + 1;
    const long long n = std::min<long long>(bins, span);
    std::vector<std::int64_t> filled(static_cast<std::size_t>(n), 0);
    for (const auto& [value, count] : counts) {
        // The highest value gives (span - 1) * n / span, which stays below n. For values 1 to 100
        // in 20 bins, 5 falls in bin 0, 6 in bin 1 and 100 in bin 19.
        filled[static_cast<std::size_t>((value - low) * n / span)] += count;
    }
    const std::int64_t fullest = *std::max_element(filled.begin(), filled.end());
    static constexpr char kRamp[] = " .:-=+*#%@";
    std::string out;
    for (std::int64_t count : filled) {
        // Testing for zero first also keeps the division from running when every count is zero.
        // With a fullest bin of 50, a count of 25 gives level 4, and 5 gives 0, which is raised to
        // 1.
        const std::int64_t level = count == 0 ? 0 : std::max<std::int64_t>(1, count * 9 / fullest);
        out += kRamp[level];
    }
    return out;
}

std::string FormatStats(const Stats& stats, const std::string& what) {
    std::string out = std::to_string(stats.characters) + " x " + what + "\n\nClasses\n";
    // Sorted as a copy, so the caller's order of first appearance stays as it was.
    std::vector<ClassCount> classes = stats.classes;
    std::sort(classes.begin(), classes.end(),
              [](const ClassCount& a, const ClassCount& b) { return a.name < b.name; });
    std::size_t width = 0;
    // Starts at 1 so that the bar length below never divides by zero.
    std::int64_t most = 1;
    for (const ClassCount& c : classes) {
        width = std::max(width, c.name.size());
        most = std::max(most, c.count);
    }
    for (const ClassCount& c : classes) {
        const double share = stats.characters > 0 ? 100.0 * static_cast<double>(c.count) /
                                                        static_cast<double>(stats.characters)
                                                  : 0.0;
        char line[64];
        std::snprintf(line, sizeof line, "%8lld %6.1f%%  ", static_cast<long long>(c.count), share);
        // The name is joined as a string, so its length is not bound by the buffer. The commonest
        // class gets 30 marks; if it has 300 characters, a class of 10 gets one and a class of 9
        // none.
        out += "  " + c.name + std::string(width - c.name.size(), ' ') + line +
               std::string(static_cast<std::size_t>(c.count * 30 / most), '#') + '\n';
    }
    out += "\nFields                   min       mean        max  histogram, min to max\n";
    for (std::size_t i = 0; i < kStatFields; ++i) {
        const FieldStats& field = stats.fields[i];
        // A field without values has no mean, and its count would be a zero divisor.
        if (field.n == 0) continue;
        const std::string label = StatLabels()[i];
        const double mean = static_cast<double>(field.sum) / static_cast<double>(field.n);
        // The subtraction is unsigned, so the label's length is capped at 18 to keep it from
        // wrapping. Indent, label and first number end at column 28, under "min" in the heading.
        out += "  " + label + std::string(18 - std::min<std::size_t>(18, label.size()), ' ') +
               Format("%8lld %10.2f %10lld", field.min, mean, field.max) + "  |" +
               Histogram(FieldCounts(field), 20) + "|\n";
    }
    return out;
}

}  // namespace host
