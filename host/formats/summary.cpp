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

void AddCounted(FieldStats& field, int value) {
    // Nearly every value falls within the bins: count it there. A first value (no bins yet) or
    // one outside them takes the general path.
    const auto index =
        static_cast<std::uint64_t>(BinOf(std::int64_t{value} - field.origin, field.shift));
    if (index < field.bins.size()) [[likely]] {
        ++field.n;
        field.sum += value;
        field.min = std::min(field.min, value);
        field.max = std::max(field.max, value);
        ++field.bins[static_cast<std::size_t>(index)];
    } else {
        AddValue(field, value);
    }
}

void AddCharacter(Stats& stats, const CharacterView& view) {
    std::array<int, kFieldCount> values;
    view.CopyValues(values);
    values[kStatFields - 1] = static_cast<int>(view.NoteCount());
    for (std::size_t i = 0; i < kStatFields; ++i)
        AddCounted(stats.fields[i], values[i]);

    std::size_t hint = 0;
    CountClass(stats, view.Title(TextForm::readable), hint);
}

void CountClass(Stats& stats, std::string_view title, std::size_t& hint) {
    ++stats.characters;
    std::vector<ClassCount>& classes = stats.classes;
    if (hint < classes.size() && classes[hint].name == title) {
        ++classes[hint].count;
        return;
    }
    for (std::size_t i = 0; i < classes.size(); ++i) {
        if (classes[i].name == title) {
            ++classes[i].count;
            hint = i;
            return;
        }
    }
    if (classes.size() < kMaxClasses) {
        classes.push_back({std::string(title), 1});
        hint = classes.size() - 1;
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

void SummaryFormat::Begin(const RunInfo& run, std::string&) {
    rows_.clear();
    for (std::size_t i = 0; i < kStatFields; ++i) {
        const FieldSpec* field = StatField(i);
        if (field == nullptr || KindWrites(run.kind, *field)) rows_.push_back(i);
    }
    columns_.assign(kStatFields * kBatch, 0);
}

void SummaryFormat::Character(const CharacterView& view, std::string&) {
    std::array<int, kFieldCount> values;
    view.CopyValues(values);
    values[kStatFields - 1] = static_cast<int>(view.NoteCount());
    for (std::size_t row : rows_)
        columns_[row * kBatch + batched_] = values[row];
    if (++batched_ == kBatch) CountBatch();
    CountClass(stats_, view.Title(TextForm::readable), last_class_);
}

void SummaryFormat::CountBatch() {
    for (std::size_t row : rows_)
        CountColumn(stats_.fields[row], std::span<const int>(&columns_[row * kBatch], batched_));
    batched_ = 0;
}

// The bins a batch of one field may span to be counted by comparisons, or in small tables.
constexpr std::int64_t kByValue = 8;
constexpr std::int64_t kNarrow = 32;

void SummaryFormat::CountColumn(FieldStats& field, std::span<const int> values) {
    if (values.empty()) return;
    // The extremes and the sum in one pass the compiler can vectorise; where every value then
    // falls within the bins as they stand, the counts alone; else value by value.
    int min = values[0], max = values[0];
    std::int64_t sum = 0;
    for (int value : values) {
        min = std::min(min, value);
        max = std::max(max, value);
        sum += value;
    }
    const std::int64_t width = std::int64_t{1} << field.shift;
    const bool within =
        !field.bins.empty() && min >= field.origin && max < field.origin + kHistogramBins * width;
    if (!within) {
        for (int value : values)
            AddValue(field, value);
        return;
    }
    std::int64_t* bins = field.bins.data();
    const std::int64_t origin = field.origin;
    const int shift = field.shift;
    const std::int64_t low = BinOf(min - origin, shift);
    const std::int64_t span = BinOf(max - origin, shift) - low + 1;
    if (shift == 0 && span <= kByValue) {
        // A bin a value and few of them: each bin's count is one comparison over the batch,
        // which the compiler does several values at a time.
        for (std::int64_t j = 0; j < span; ++j) {
            const int target = static_cast<int>(origin + low + j);
            std::int64_t count = 0;
            for (int value : values)
                count += value == target;
            bins[low + j] += count;
        }
    } else if (span <= kNarrow) {
        // Few bins: counted in four small tables by turns, so that a run of one value does not
        // wait on its own count, then added up.
        std::array<std::array<std::uint32_t, kNarrow>, 4> counts{};
        for (std::size_t i = 0; i < values.size(); ++i) {
            const auto cell =
                static_cast<std::size_t>(BinOf(std::int64_t{values[i]} - origin, shift) - low);
            ++counts[i % 4][cell];
        }
        for (std::size_t j = 0; j < static_cast<std::size_t>(span); ++j)
            bins[low + static_cast<std::int64_t>(j)] +=
                counts[0][j] + counts[1][j] + counts[2][j] + counts[3][j];
    } else {
        for (int value : values)
            ++bins[BinOf(std::int64_t{value} - origin, shift)];
    }
    field.n += static_cast<std::int64_t>(values.size());
    field.sum += sum;
    field.min = std::min(field.min, min);
    field.max = std::max(field.max, max);
}

void SummaryFormat::End(const RunInfo& run, bool whole, std::string& out) {
    CountBatch();
    if (whole) Write(stats_, run, out);
}

}  // namespace host
