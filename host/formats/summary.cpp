/*
 * Gathers statistics over a run of characters: a histogram, sum and extremes per numeric field,
 * counts of class titles, and how often table rows were drawn. Two paths feed a Stats:
 * AddCharacter updates it directly, while SummaryFormat counts into flat arrays and carries them
 * over later. Begin lays those arrays out, Character adds to them, and End drains them, recomputes
 * the totals, fills the tables and writes the result. Between those points stats_ can lag behind
 * the arrays. Bins, Regroup and Histogram turn finished counts into value ranges and a line of
 * text.
 */
#include "host/formats/summary.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "host/catalog/tables.h"
#include "host/formats/format.h"

namespace host {
namespace {

// The record fields of the summary's rows: every field but the host's two inputs.
std::array<const FieldSpec*, kStatFields - 1> MakeStatFields() {
    // The array has a slot for each field that is not an input, and the loop does not check i, so
    // kStatFields must change together with the set of fields.
    std::array<const FieldSpec*, kStatFields - 1> fields{};
    std::size_t i = 0;
    for (const FieldSpec& field : AllFields()) {
        if (field.group != FieldGroup::inputs) fields[i++] = &field;
    }
    return fields;
}

// The position here is the row number that StatField takes. The counting code pairs row i with
// values[i], so the fields that are not inputs must come first in CopyValues' order, in the order
// of AllFields.
const std::array<const FieldSpec*, kStatFields - 1> kStatRecordFields = MakeStatFields();

// Plain division would round toward zero: -5 / 4 is -1, while -5 >> 2 is -2. Rounding down keeps
// the bins equally wide on both sides of zero.
constexpr std::int64_t BinOf(std::int64_t value, int shift) {
    return value >> shift;  // floor division by 2^shift, negative values included
}

// Moves the counts into bins of the given shift and origin. Every old bin lies within one new
// bin, since both are aligned blocks and the new ones are at least as wide.
void Rebin(FieldStats& field, int shift, std::int64_t origin) {
    // A separate array, because a new bin's slot may still hold an old count not yet moved. Going
    // from shift 0 and origin 100 to shift 1 and origin 96, values 104 and 105 (old bins 4 and 5)
    // both land in bin 4.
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

// Takes any value, the first included, and moves the bins when it falls outside them. min and max
// take in the value before the bins are chosen, so the widened range is sure to hold it.
void AddValue(FieldStats& field, int value) {
    if (field.n == 0) {
        field.bins.assign(static_cast<std::size_t>(kHistogramBins), 0);
        field.min = field.max = value;
        field.shift = 0;
        // The first value falls in the middle bin, index kHistogramBins / 2, with room on either
        // side.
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
        // Splits the unused bins evenly between the two ends. first counts whole blocks of 2^shift
        // from zero, so the new origin is a multiple of the bin width, which Rebin's merging
        // relies on.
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
    // A value below the origin gives a negative index, which becomes a huge unsigned number, so
    // one comparison rejects both sides. With no bins yet the size is 0 and nothing passes.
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

// Counts one character straight into `stats`. `dealt` must be the same tables on each call: the
// first character lays out stats.tables from it, and later ones find the dealt tables by counting
// back from the end.
void AddCharacter(Stats& stats, const CharacterView& view, std::span<const DealtTable> dealt) {
    std::array<int, kFieldCount> values;
    view.CopyValues(values);
    // The last row is the note count, not a record field; it replaces whatever CopyValues put in
    // that slot.
    values[kStatFields - 1] = static_cast<int>(view.NoteCount());
    for (std::size_t i = 0; i < kStatFields; ++i)
        AddCounted(stats.fields[i], values[i]);

    std::size_t hint = 0;
    CountClass(stats, view.Title(TextForm::readable), hint);

    const DetailTables* details = view.labels().details;
    // CountClass has already counted this character, so 1 means the first one. The test has to
    // stay after that call.
    if (stats.characters == 1) {
        stats.tables = details != nullptr ? MakeTableStats(*details) : std::vector<TableStats>{};
        for (TableStats& table : MakeDealtStats(dealt))
            stats.tables.push_back(std::move(table));
        stats.dealt_uncounted = false;
    }
    if (details != nullptr) {
        std::vector<Detail> rolled;
        std::string arena;
        std::vector<DetailDraw> draws;
        // The draws are recovered by rolling the details again from the character's seed and
        // index; the rolled texts are dropped.
        details->Roll(view.kind(), view.id().seed, view.id().index, rolled, arena, &draws);
        CountDraws(stats.tables, draws);
    }
    const std::optional<std::span<const CommonDraw>> dealt_rows = view.Dealt();
    if (dealt.empty() || stats.dealt_uncounted) return;  // none asked for, or none counted
    if (!dealt_rows) {
        stats.dealt_uncounted = true;
        return;
    }
    const std::size_t first = stats.tables.size() - dealt.size();
    for (const CommonDraw& draw : *dealt_rows) {
        // Draws ahead of a bad one stay counted, but TableShown hides the dealt tables once the
        // flag is set, and later characters return before adding to them.
        if (draw.table >= dealt.size() || draw.row >= dealt[draw.table].texts.size()) {
            stats.dealt_uncounted = true;
            return;
        }
        TableStats& table = stats.tables[first + draw.table];
        ++table.counts[draw.row];
        ++table.draws;
    }
}

// Tries the class at `hint` first, then searches by name, and leaves `hint` at the class found or
// added. Every call raises characters, whichever branch counts the title.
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
    // Past kMaxClasses new titles share one counter, so memory stays bounded, while classes
    // already listed go on being counted by name.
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

// Gives the bins from the lowest to the highest value seen, empty ones between them included, with
// the outer edges cut to min and max. With origin 0, shift 2, min 5 and max 13 the ranges are 5-7,
// 8-11 and 12-13.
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
    // Added after the sort so that it stays last; its parenthesis would otherwise sort ahead of
    // letters.
    if (stats.other_classes > 0) classes.push_back({"(other classes)", stats.other_classes});
    return classes;
}

std::vector<HistogramBin> Regroup(const std::vector<HistogramBin>& bins, std::int64_t cells) {
    std::vector<HistogramBin> regrouped;
    if (bins.empty() || cells <= 0) return regrouped;
    const std::int64_t low = bins.front().low;
    const std::int64_t span = bins.back().high - low + 1;
    // No more cells than values in the span, so that each cell covers at least one value.
    const std::int64_t n = std::min(cells, span);
    for (std::int64_t i = 0; i < n; ++i) {
        // Cell i holds the values v with (v - low) * n / span == i.
        const std::int64_t first = (i * span + n - 1) / n;
        const std::int64_t next = ((i + 1) * span + n - 1) / n;
        regrouped.push_back({low + first, low + next - 1, 0});
    }
    // A bin goes whole into the cell of its lowest value, even where it reaches into the next
    // cell, so the total count is kept.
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
        // A filled cell gets at least level 1, so a rare value never looks like an empty one. With
        // a fullest cell of 50, a count of 1 gives '.', 25 gives level 4, '=', and 50 gives '@'.
        // The division is reached only when some count is above 0.
        const std::int64_t level =
            cell.count == 0 ? 0 : std::max<std::int64_t>(1, cell.count * 9 / fullest);
        out += kRamp[level];
    }
    return out;
}

// Makes one entry per table in the order of specs(), with a zero count per row, so that the table
// and row numbers of a DetailDraw index the result directly.
std::vector<TableStats> MakeTableStats(const DetailTables& details) {
    std::vector<TableStats> tables;
    for (std::size_t t = 0; t < details.size(); ++t) {
        const DetailTableSpec& spec = details.specs()[t];
        TableStats table;
        table.name = spec.name;
        table.title = spec.title;
        for (const DetailRowSpec& row : spec.rows)
            table.texts.emplace_back(row.text);
        table.counts.assign(spec.rows.size(), 0);
        // For other tables `expected` stays empty.
        if (spec.unique == 1) table.expected = details.Shares(t);
        tables.push_back(std::move(table));
    }
    return tables;
}

// A table's position is its id, used for TableNames, kTables and DrawnAlone alike, so `tables`
// must come in that order.
std::vector<TableStats> MakeDealtStats(std::span<const DealtTable> tables) {
    std::vector<TableStats> made;
    for (std::size_t id = 0; id < tables.size(); ++id) {
        const DealtTable& dealt = tables[id];
        TableStats table;
        table.name = TableNames()[id];
        table.title = vocabulary::kTables[id].called;  // "bionic accessories, leg": "Bionic ..."
        if (!table.title.empty() && table.title[0] >= 'a' && table.title[0] <= 'z')
            table.title[0] = static_cast<char>(table.title[0] - 'a' + 'A');
        table.texts = dealt.texts;
        table.counts.assign(dealt.texts.size(), 0);
        table.dealt = true;
        // The expected share is the row's weight over the sum: weights 1 and 3 give 0.25 and 0.75.
        // The sum is 64 bits wide so that adding 32-bit weights does not wrap.
        if (DrawnAlone(id)) {
            std::uint64_t whole = 0;
            for (const std::uint32_t weight : dealt.weights)
                whole += weight;
            for (const std::uint32_t weight : dealt.weights)
                table.expected.push_back(static_cast<double>(weight) / static_cast<double>(whole));
        }
        made.push_back(std::move(table));
    }
    return made;
}

bool TableShown(const Stats& stats, const TableStats& table) {
    return table.draws > 0 && !(table.dealt && stats.dealt_uncounted);
}

// The indices are used as they come, so the draws must be of the same DetailTables that `tables`
// was made from. Dealt tables placed after those do not shift them.
void CountDraws(std::vector<TableStats>& tables, std::span<const DetailDraw> draws) {
    for (const DetailDraw& draw : draws) {
        TableStats& table = tables[draw.table];
        ++table.counts[draw.row];
        ++table.draws;
    }
}

double Share(std::int64_t count, std::int64_t of) {
    return of > 0 ? static_cast<double>(count) / static_cast<double>(of) : 0.0;
}

// Null stands for the note count, the one row without a record field; StatLabel, StatKey and
// StatShown depend on that.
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

// The counts of one tally and a cache line more, so that the counts of the fields' middle
// values, the ones most counted, fall in different sets of the cache and do not evict each
// other.
constexpr std::size_t kTallyStride = static_cast<std::size_t>(kHistogramBins) + 64 / 4;

void SummaryFormat::Begin(const RunInfo& run, std::string&) {
    tallies_.clear();
    for (std::size_t i = 0; i < kStatFields; ++i) {
        const FieldSpec* field = StatField(i);
        // Fields the kind does not write get no tally, so Character spends no time on them.
        if (field == nullptr || KindWrites(run.kind, *field)) tallies_.push_back({.row = i});
    }
    counts_.assign(tallies_.size() * kTallyStride, 0);
    for (std::size_t i = 0; i < tallies_.size(); ++i) {
        // The tallies point into counts_, so it must have its final size before this and must not
        // be resized while they are in use.
        tallies_[i].counts = counts_.data() + i * kTallyStride;
        // A field without bins is armed with limit 0, which sends its first value through Add to
        // create them.
        Arm(tallies_[i]);
    }
    unflushed_ = 0;
    details_ = run.labels != nullptr ? run.labels->details : nullptr;
    // Detail tables come first and dealt tables after them; FillTables tells the two apart by
    // position.
    stats_.tables = details_ != nullptr ? MakeTableStats(*details_) : std::vector<TableStats>{};
    detail_counts_.assign(details_ != nullptr ? details_->RowCount() : 0, 0);
    for (TableStats& table : MakeDealtStats(run.dealt_tables))
        stats_.tables.push_back(std::move(table));
    stats_.dealt_uncounted = run.count_dealt && run.dealt_tables.empty();
    dealt_rows_.clear();
    std::uint32_t rows = 0;
    // Lays the rows of all dealt tables end to end in one array: tables of 3 and 5 rows get the
    // starts 0 and 3, and 8 counts in total.
    for (const DealtTable& table : run.dealt_tables) {
        const auto size = static_cast<std::uint32_t>(table.texts.size());
        dealt_rows_.push_back({rows, size});
        rows += size;
    }
    dealt_counts_.assign(rows, 0);
}

// The usual value costs one increment in its tally. The field's n, sum, min and max are not
// touched here, and are out of date until Settle works them out again.
void SummaryFormat::Character(const CharacterView& view, std::string&) {
    std::array<int, kFieldCount> values;
    view.CopyValues(values);
    values[kStatFields - 1] = static_cast<int>(view.NoteCount());
    for (Tally& tally : tallies_) {
        const int value = values[tally.row];
        // As in AddCounted, values below the origin wrap to huge numbers. A limit of 0 turns every
        // value over to Add.
        const auto index = static_cast<std::uint64_t>(std::int64_t{value} - tally.origin);
        if (index < tally.limit) [[likely]] {
            ++tally.counts[index];
        } else {
            Add(tally, value);
        }
    }
    if (++unflushed_ == std::uint32_t{1} << 31) {
        for (Tally& tally : tallies_)
            Flush(tally);
    }
    CountTitle(view.Title(TextForm::readable));
    if (details_ != nullptr)
        details_->CountDraws(view.kind(), view.id().seed, view.id().index, detail_counts_.data());
    if (!dealt_rows_.empty()) CountDealt(view.Dealt());
}

void SummaryFormat::CountDealt(std::optional<std::span<const CommonDraw>> dealt) {
    if (!dealt) [[unlikely]] {
        stats_.dealt_uncounted = true;
        return;
    }
    for (const CommonDraw& draw : *dealt) {
        // A row the run's tables do not have: the log is not of these tables, so none counts.
        if (draw.table >= dealt_rows_.size() || draw.row >= dealt_rows_[draw.table].rows)
            [[unlikely]] {
            stats_.dealt_uncounted = true;
            return;
        }
        ++dealt_counts_[dealt_rows_[draw.table].first + draw.row];
    }
}

// Copies the flat counts into stats_.tables, overwriting rather than adding, so that a repeated
// call gives the same totals.
void SummaryFormat::FillTables() {
    const std::size_t detail_tables = details_ != nullptr ? details_->size() : 0;
    for (std::size_t t = 0; t < stats_.tables.size(); ++t) {
        TableStats& table = stats_.tables[t];
        const bool dealt = t >= detail_tables;
        for (std::size_t r = 0; r < table.counts.size(); ++r) {
            const std::uint64_t count =
                dealt ? dealt_counts_[dealt_rows_[t - detail_tables].first + r]
                      : detail_counts_[details_->RowIndex(t, r)];
            table.counts[r] = static_cast<std::int64_t>(count);
        }
        table.draws = 0;
        for (const std::int64_t count : table.counts)
            table.draws += count;
    }
}

namespace {

// A title's size and its first and last eight bytes, folded into one number: equal titles
// have equal keys, and different titles almost never do. Shorter titles have only their size.
std::uint64_t TitleKey(std::string_view title) {
    const std::uint64_t size = title.size();
    if (size < 8) return size;
    // In an 8-byte title head and tail are the same bytes, and a plain XOR would cancel them to 0
    // for all such titles. Rotating the tail by one bit prevents that.
    std::uint64_t head, tail;
    std::memcpy(&head, title.data(), 8);
    std::memcpy(&tail, title.data() + size - 8, 8);
    return head ^ ((tail << 1) | (tail >> 63)) ^ (size * 0x9E3779B97F4A7C15u);
}

}  // namespace

void SummaryFormat::CountTitle(std::string_view title) {
    // The classes come in no order, so a search that branches on each name guesses wrong
    // nearly every time: the keys are compared all at once, and the name found checked.
    const std::uint64_t key = TitleKey(title);
    std::vector<ClassCount>& classes = stats_.classes;
    std::size_t found = kMaxClasses;
    // There is no early exit, and the size test keeps unused key slots from matching. If two
    // titles share a key the later one is picked; the name check then sends the other to
    // CountClass, which compares names.
    for (std::size_t i = 0; i < kMaxClasses; ++i)
        found = class_keys_[i] == key && i < classes.size() ? i : found;
    if (found < classes.size() && classes[found].name == title) [[likely]] {
        ++stats_.characters;
        ++classes[found].count;
        return;
    }
    const std::size_t known = classes.size();
    CountClass(stats_, title, last_class_);
    // The key must sit at the same index as its class, so it is stored only when CountClass has
    // added one.
    if (classes.size() > known) class_keys_[known] = key;
}

// The order matters. Flush comes first, as the tally's counts belong to the present origin; Settle
// then renews min and max, from which AddValue may choose wider bins; Arm comes last to take up
// the origin and shift that result.
void SummaryFormat::Add(Tally& tally, int value) {
    FieldStats& field = stats_.fields[tally.row];
    Flush(tally);
    Settle(field);
    AddCounted(field, value);
    Arm(tally);
}

void SummaryFormat::Arm(Tally& tally) {
    const FieldStats& field = stats_.fields[tally.row];
    // With wider bins, value minus origin is no longer a bin's index, so such a field takes the
    // slow path from then on.
    const bool by_value = !field.bins.empty() && field.shift == 0;
    tally.origin = field.origin;
    tally.limit = by_value ? static_cast<std::uint64_t>(kHistogramBins) : 0;
}

void SummaryFormat::Flush(Tally& tally) {
    if (tally.limit == 0) return;  // nothing counted since it was armed
    std::vector<std::int64_t>& bins = stats_.fields[tally.row].bins;
    for (std::size_t i = 0; i < bins.size(); ++i) {
        bins[i] += tally.counts[i];
        // Cleared so that the next flush does not add the same counts twice.
        tally.counts[i] = 0;
    }
}

// Recomputes n, sum, min and max from the bins, which is exact only while each bin holds a single
// value. With origin 10, 3 in bin 2 and 1 in bin 5, it finds n 4, sum 51, min 12 and max 15. Wider
// fields went through AddCounted, which keeps the four current.
void SummaryFormat::Settle(FieldStats& field) {
    if (field.bins.empty() || field.shift != 0) return;
    std::int64_t n = 0, sum = 0;
    std::int64_t first = -1, last = -1;
    for (std::int64_t i = 0; i < kHistogramBins; ++i) {
        const std::int64_t count = field.bins[static_cast<std::size_t>(i)];
        if (count == 0) continue;
        if (first < 0) first = i;
        last = i;
        n += count;
        sum += count * (field.origin + i);
    }
    field.n = n;
    field.sum = sum;
    field.min = static_cast<int>(field.origin + first);
    field.max = static_cast<int>(field.origin + last);
}

void SummaryFormat::End(const RunInfo& run, bool whole, std::string& out) {
    // Flushing comes before Settle, which reads the bins alone and would miss counts still in the
    // tallies.
    for (Tally& tally : tallies_)
        Flush(tally);
    unflushed_ = 0;
    for (FieldStats& field : stats_.fields)
        Settle(field);
    FillTables();
    // A run that is not whole still has its statistics brought up to date, but writes nothing.
    if (whole) Write(stats_, run, out);
}

}  // namespace host
