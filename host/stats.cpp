#include "host/stats.h"

#include <algorithm>
#include <cstdio>

namespace host {
namespace {

// The record's rolled fields in sheet order, as they are collected.
std::vector<int> FieldValues(const Record& r) {
    std::vector<int> values(std::begin(r.attributes), std::end(r.attributes));
    values.insert(values.end(), {r.creature_score, r.ppe, r.psionic_points, r.vitality,
                                 r.structure_points, r.mdc, r.size, r.attacks});
    values.insert(values.end(), std::begin(r.bonuses), std::end(r.bonuses));
    values.push_back(r.psionic_threshold);
    values.insert(values.end(), std::begin(r.extra_bonuses), std::end(r.extra_bonuses));
    values.push_back(static_cast<int>(CountNotes(r.notes)));
    return values;
}

std::string Format(const char* format, long long a, double b, long long c) {
    char line[128];
    std::snprintf(line, sizeof line, format, a, b, c);
    return line;
}

}  // namespace

std::vector<std::string> StatLabels() {
    std::vector<std::string> labels;
    for (int i = 1; i <= 7; ++i)
        labels.push_back("Attribute " + std::to_string(i));
    labels.insert(labels.end(), {"Speed", "Creature score", "PPE", "Psionic points", "Vitality",
                                 "Structure points", "MDC", "Size", "Attacks"});
    for (int i = 1; i <= 5; ++i)
        labels.push_back("Bonus " + std::to_string(i));
    labels.push_back("Psionic threshold");
    for (int i = 1; i <= 9; ++i)
        labels.push_back("Extra bonus " + std::to_string(i));
    labels.push_back("Notes");
    return labels;
}

void AddCharacter(Stats& stats, const Character& character) {
    if (stats.fields.empty()) {
        for (std::string& label : StatLabels())
            stats.fields.push_back({std::move(label), {}});
    }
    const std::vector<int> values = FieldValues(character.record);
    for (std::size_t i = 0; i < values.size(); ++i)
        ++stats.fields[i].counts[values[i]];
    ++stats.classes[ClassLabel(character)];
    ++stats.characters;
}

std::string Histogram(const std::map<int, std::int64_t>& counts, int bins) {
    if (counts.empty() || bins <= 0) return "";
    const long long low = counts.begin()->first;
    const long long high = counts.rbegin()->first;
    const long long span = high - low + 1;
    const long long n = std::min<long long>(bins, span);
    std::vector<std::int64_t> filled(static_cast<std::size_t>(n), 0);
    for (const auto& [value, count] : counts) {
        filled[static_cast<std::size_t>((value - low) * n / span)] += count;
    }
    const std::int64_t fullest = *std::max_element(filled.begin(), filled.end());
    static constexpr char kRamp[] = " .:-=+*#%@";
    std::string out;
    for (std::int64_t count : filled) {
        const std::int64_t level = count == 0 ? 0 : std::max<std::int64_t>(1, count * 9 / fullest);
        out += kRamp[level];
    }
    return out;
}

std::string FormatStats(const Stats& stats, const std::string& what) {
    std::string out = std::to_string(stats.characters) + " x " + what + "\n\nClasses\n";
    std::size_t width = 0;
    std::int64_t most = 1;
    for (const auto& [name, count] : stats.classes) {
        width = std::max(width, name.size());
        most = std::max(most, count);
    }
    for (const auto& [name, count] : stats.classes) {
        const double share = stats.characters > 0 ? 100.0 * static_cast<double>(count) /
                                                        static_cast<double>(stats.characters)
                                                  : 0.0;
        char line[64];
        std::snprintf(line, sizeof line, "%8lld %6.1f%%  ", static_cast<long long>(count), share);
        out += "  " + name + std::string(width - name.size(), ' ') + line +
               std::string(static_cast<std::size_t>(count * 30 / most), '#') + '\n';
    }
    out += "\nFields                   min       mean        max  histogram, min to max\n";
    for (const FieldStats& field : stats.fields) {
        if (field.counts.empty()) continue;
        long double sum = 0;
        std::int64_t n = 0;
        for (const auto& [value, count] : field.counts) {
            sum += static_cast<long double>(value) * static_cast<long double>(count);
            n += count;
        }
        const double mean = static_cast<double>(sum / static_cast<long double>(n));
        out += "  " + field.label +
               std::string(18 - std::min<std::size_t>(18, field.label.size()), ' ') +
               Format("%8lld %10.2f %10lld", field.counts.begin()->first, mean,
                      field.counts.rbegin()->first) +
               "  |" + Histogram(field.counts, 20) + "|\n";
    }
    return out;
}

}  // namespace host
