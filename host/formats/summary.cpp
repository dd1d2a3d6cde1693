#include "host/formats/summary.h"

#include <fmt/format.h>

#include <algorithm>

#include "host/formats/makers.h"

namespace host {
namespace {

// The record fields of the summary's rows: every field but the host's two inputs.
std::array<const FieldSpec*, kStatFields - 1> MakeStatFields() {
    std::array<const FieldSpec*, kStatFields - 1> fields{};
    std::size_t i = 0;
    for (const FieldSpec& field : AllFields()) {
        if (field.group != FieldGroup::inputs) fields[i++] = &field;
    }
    return fields;
}

const std::array<const FieldSpec*, kStatFields - 1> kStatRecordFields = MakeStatFields();

constexpr std::int64_t BinOf(std::int64_t value, int shift) {
    return value >> shift;  // floor division by 2^shift, negative values included
}

// Moves the counts into bins of the given shift and origin. Every old bin lies within one new
// bin, since both are aligned blocks and the new ones are at least as wide.
void Rebin(FieldStats& field, int shift, std::int64_t origin) {
    std::array<std::int64_t, kHistogramBins> moved{};
    for (std::int64_t i = 0; i < kHistogramBins; ++i) {
        const std::int64_t count = field.bins[static_cast<std::size_t>(i)];
        if (count == 0) continue;
        const std::int64_t low = field.origin + (i << field.shift);
        moved[static_cast<std::size_t>(BinOf(low - origin, shift))] += count;
    }
    std::copy(moved.begin(), moved.end(), field.bins.begin());
    field.shift = shift;
    field.origin = origin;
}

}  // namespace

void AddValue(FieldStats& field, int value) {
    if (field.n == 0) {
        field.bins.assign(static_cast<std::size_t>(kHistogramBins), 0);
        field.min = field.max = value;
        field.shift = 0;
        field.origin = std::int64_t{value} - kHistogramBins / 2;
    }
    field.min = std::min(field.min, value);
    field.max = std::max(field.max, value);
    ++field.n;
    field.sum += value;
    std::int64_t index = BinOf(std::int64_t{value} - field.origin, field.shift);
    if (index < 0 || index >= kHistogramBins) {
        // Out of range: widen the bins until the values seen span at most half of them, and
        // centre that span, so that the next move needs a quarter of the bins' range more on
        // one side. A field moves a few times per doubling, at most about 70 times in all.
        int shift = field.shift;
        while (BinOf(field.max, shift) - BinOf(field.min, shift) + 1 > kHistogramBins / 2) {
            ++shift;
        }
        const std::int64_t used = BinOf(field.max, shift) - BinOf(field.min, shift) + 1;
        const std::int64_t first = BinOf(field.min, shift) - (kHistogramBins - used) / 2;
        Rebin(field, shift, first * (std::int64_t{1} << shift));
        index = BinOf(std::int64_t{value} - field.origin, field.shift);
    }
    ++field.bins[static_cast<std::size_t>(index)];
}

void AddCharacter(Stats& stats, const CharacterView& view) {
    std::array<int, kStatFields> values;
    for (std::size_t i = 0; i + 1 < kStatFields; ++i)
        values[i] = view.Value(*kStatRecordFields[i]);
    values[kStatFields - 1] = static_cast<int>(view.NoteCount());
    for (std::size_t i = 0; i < kStatFields; ++i) {
        FieldStats& field = stats.fields[i];
        // Nearly every value falls within the bins: count it there. A first value (no bins yet)
        // or one outside them takes the general path.
        const auto index =
            static_cast<std::uint64_t>(BinOf(std::int64_t{values[i]} - field.origin, field.shift));
        if (index < field.bins.size()) {
            ++field.n;
            field.sum += values[i];
            if (values[i] < field.min || values[i] > field.max) [[unlikely]] {
                field.min = std::min(field.min, values[i]);
                field.max = std::max(field.max, values[i]);
            }
            ++field.bins[static_cast<std::size_t>(index)];
        } else {
            AddValue(field, values[i]);
        }
    }

    const std::string_view title = view.Title(TextForm::readable);
    ++stats.characters;
    for (ClassCount& seen : stats.classes) {
        if (seen.name == title) {
            ++seen.count;
            return;
        }
    }
    if (stats.classes.size() < kMaxClasses) {
        stats.classes.push_back({std::string(title), 1});
    } else {
        ++stats.other_classes;
    }
}

double Mean(const FieldStats& field) {
    return field.n > 0 ? static_cast<double>(field.sum) / static_cast<double>(field.n) : 0.0;
}

std::vector<HistogramBin> Bins(const FieldStats& field) {
    std::vector<HistogramBin> bins;
    if (field.n == 0) return bins;
    const std::int64_t first = BinOf(field.min - field.origin, field.shift);
    const std::int64_t last = BinOf(field.max - field.origin, field.shift);
    const std::int64_t width = std::int64_t{1} << field.shift;
    for (std::int64_t i = first; i <= last; ++i) {
        const std::int64_t low = field.origin + i * width;
        bins.push_back({std::max<std::int64_t>(low, field.min),
                        std::min<std::int64_t>(low + width - 1, field.max),
                        field.bins[static_cast<std::size_t>(i)]});
    }
    return bins;
}

std::vector<ClassCount> ClassCounts(const Stats& stats) {
    std::vector<ClassCount> classes;
    for (const ClassCount& c : stats.classes)
        classes.push_back(c);
    std::sort(classes.begin(), classes.end(),
              [](const ClassCount& a, const ClassCount& b) { return a.name < b.name; });
    if (stats.other_classes > 0) classes.push_back({"(other classes)", stats.other_classes});
    return classes;
}

std::vector<HistogramBin> Regroup(const std::vector<HistogramBin>& bins, std::int64_t cells) {
    std::vector<HistogramBin> regrouped;
    if (bins.empty() || cells <= 0) return regrouped;
    const std::int64_t low = bins.front().low;
    const std::int64_t span = bins.back().high - low + 1;
    const std::int64_t n = std::min(cells, span);
    for (std::int64_t i = 0; i < n; ++i) {
        // Cell i holds the values v with (v - low) * n / span == i.
        const std::int64_t first = (i * span + n - 1) / n;
        const std::int64_t next = ((i + 1) * span + n - 1) / n;
        regrouped.push_back({low + first, low + next - 1, 0});
    }
    for (const HistogramBin& bin : bins)
        regrouped[static_cast<std::size_t>((bin.low - low) * n / span)].count += bin.count;
    return regrouped;
}

std::string Histogram(const std::vector<HistogramBin>& bins, int cells) {
    const std::vector<HistogramBin> filled = Regroup(bins, cells);
    if (filled.empty()) return "";
    std::int64_t fullest = 0;
    for (const HistogramBin& cell : filled)
        fullest = std::max(fullest, cell.count);
    static constexpr char kRamp[] = " .:-=+*#%@";
    std::string out;
    for (const HistogramBin& cell : filled) {
        const std::int64_t level =
            cell.count == 0 ? 0 : std::max<std::int64_t>(1, cell.count * 9 / fullest);
        out += kRamp[level];
    }
    return out;
}

const FieldSpec* StatField(std::size_t i) {
    return i < kStatRecordFields.size() ? kStatRecordFields[i] : nullptr;
}

std::string_view StatLabel(const Labels& labels, std::size_t i) {
    const FieldSpec* field = StatField(i);
    return field != nullptr ? labels.field[field->id] : labels.notes;
}

std::string_view StatKey(std::size_t i) {
    const FieldSpec* field = StatField(i);
    return field != nullptr ? std::string_view(field->column) : "note_count";
}

bool StatShown(const Stats& stats, Kind kind, std::size_t i) {
    const FieldSpec* field = StatField(i);
    return stats.fields[i].n > 0 && (field == nullptr || KindWrites(kind, *field));
}

void SummaryFormat::Character(const CharacterView& view, std::string&) {
    AddCharacter(stats_, view);
}

void SummaryFormat::End(const RunInfo& run, bool whole, std::string& out) {
    if (whole) Write(stats_, run, out);
}

}  // namespace host
