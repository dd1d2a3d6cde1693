// The --stats summary: how often each class came up, and the minimum, mean and maximum of every
// field the kind writes with a histogram, and how often each row of each detail table came up
// and of the rules library's tables beside its expected share where it has one, in four forms
// (text, JSON, CSV, HTML). The summary reads from each view only the numbers, the note count, the
// title and the rows the rules library dealt (CharacterView::Dealt), nothing it does not show,
// and draws the character's details without their texts to count their rows. One Stats belongs
// to one thread; the reading functions may run on any thread once adding is done.
//
// Memory is bounded whatever the rules library returns: each field keeps kHistogramBins counts
// of equal width, and when a value falls outside them the width doubles (pairs of bins merge)
// or the bins move, so a field costs the same at any N and any spread. Up to kMaxClasses class
// titles are counted by name, any further ones together. Adding a character allocates nothing
// once each field's first value and each class have been seen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/catalog/fields.h"
#include "host/formats/format.h"
#include "host/view/details.h"
#include "host/view/view.h"

namespace host {

// The rows of the summary: every number of the record but the host's two inputs, in record
// order (row i is AllFields()[i]; the inputs are the last two fields), then the number of notes.
constexpr std::size_t kStatFields = kFieldCount - 2 + 1;

// Bins per field. A field whose values span at most half of them is counted value by value.
constexpr std::int64_t kHistogramBins = 1024;

// Distinct class titles counted by name; characters of any further title count as "other".
constexpr std::size_t kMaxClasses = 16;

// Counts of one field. min, max and sum are exact; the bins hold every value added, `bins[i]`
// counting the values from origin + i * 2^shift to origin + (i + 1) * 2^shift - 1.
struct FieldStats {
    std::int64_t n = 0;
    int min = 0;
    int max = 0;
    std::int64_t sum = 0;            // int32 values: no overflow below 2^32 characters
    std::int64_t origin = 0;         // the first value of bins[0], a multiple of 2^shift
    int shift = 0;                   // each bin covers 2^shift consecutive values
    std::vector<std::int64_t> bins;  // kHistogramBins counts once a value was added, else empty
};

// One bin of a field's histogram: `count` values from `low` to `high`, both included.
struct HistogramBin {
    std::int64_t low = 0;
    std::int64_t high = 0;
    std::int64_t count = 0;
};

struct ClassCount {
    std::string name;  // the title in its readable form
    std::int64_t count = 0;
};

// The draws of one table: a count for each of its rows, by row index. Each table of the labels'
// details, and each of the rules library's where the run counts them, has one from the start of
// the run; its counts cost the same at any N.
struct TableStats {
    std::string_view name;                // views of the run's tables, which outlive it
    std::string title;                    // what the summary shows it under
    std::vector<std::string_view> texts;  // by row
    std::vector<std::int64_t> counts;     // by row
    std::vector<double> expected;         // each row's expected share; empty: observed only
    std::int64_t draws = 0;               // the counts' sum
    bool dealt = false;                   // one of the rules library's tables
};

struct Stats {
    std::int64_t characters = 0;
    std::vector<ClassCount> classes;  // at most kMaxClasses, in the order they first came up
    std::int64_t other_classes = 0;   // characters whose title came after the first kMaxClasses
    std::array<FieldStats, kStatFields> fields;
    // Every detail table of the run in its order, then the rules library's in TableNames()
    // order where the run counts them.
    std::vector<TableStats> tables;
    // The rules library's tables are not counted: it logs none of its draws (it is not the
    // stand-in), or a call dealt more rows than the run's log holds.
    bool dealt_uncounted = false;
};

// A TableStats for each of `details`' tables, no draw counted: a table drawn until its rows
// differ (unique above 1) shows observed counts only.
std::vector<TableStats> MakeTableStats(const DetailTables& details);

// A TableStats for each of the rules library's tables (by TableNames() position), no draw
// counted: the tables whose every draw stands alone (DrawnAlone) with each row's weight over the
// table's as its expected share, the pairs and sets drawn until they differ observed only.
std::vector<TableStats> MakeDealtStats(std::span<const DealtTable> tables);

// Whether the summary shows `table`: drawn from, and counted.
bool TableShown(const Stats& stats, const TableStats& table);

// Counts each draw in its table's row.
void CountDraws(std::vector<TableStats>& tables, std::span<const DetailDraw> draws);

// The share `count` is of `of` (0 when `of` is 0).
double Share(std::int64_t count, std::int64_t of);

// The record field that row `i` reports, or null for the note count (the last row).
const FieldSpec* StatField(std::size_t i);

// Row `i`'s label in `labels`, and its stable key ("attribute_1", ..., "note_count").
std::string_view StatLabel(const Labels& labels, std::size_t i);
std::string_view StatKey(std::size_t i);

// True when row `i` belongs in a summary of `kind`: the note count, or a field the kind writes
// that has values.
bool StatShown(const Stats& stats, Kind kind, std::size_t i);

void AddValue(FieldStats& field, int value);
// AddValue, with a short path for a value within the field's bins.
void AddCounted(FieldStats& field, int value);
// Counts the character's numbers, title, detail draws and the rows the rules library dealt (the
// tables made from its labels' details and from `dealt`, the run's RunInfo::dealt_tables, at
// the first character; none without them).
void AddCharacter(Stats& stats, const CharacterView& view, std::span<const DealtTable> dealt = {});

// Counts one character of class `title`; `hint` is where the last one was found, and is moved
// to where this one is.
void CountClass(Stats& stats, std::string_view title, std::size_t& hint);

// The mean of the field's values (0 when it has none).
double Mean(const FieldStats& field);

// The field's histogram from its minimum to its maximum: contiguous bins, empty ones included,
// the first starting at `min` and the last ending at `max`; each bin of one value where the
// values span at most kHistogramBins / 2. Empty when the field has no values. At most
// kHistogramBins entries.
std::vector<HistogramBin> Bins(const FieldStats& field);

// The class counts as the summary prints them: by name, then "(other classes)" if any
// character's title was beyond the first kMaxClasses.
std::vector<ClassCount> ClassCounts(const Stats& stats);

// The summary of `stats`, rolled as `run` describes, in each form: text, one JSON object, CSV
// and an HTML page (host/formats/summary_*.cpp give their shapes).
void AppendTextSummary(std::string& out, const Stats& stats, const RunInfo& run);
void AppendJsonSummary(std::string& out, const Stats& stats, const RunInfo& run);
void AppendCsvSummary(std::string& out, const Stats& stats, const RunInfo& run);
void AppendSummaryPage(std::string& out, const Stats& stats, const RunInfo& run);

// The bins regrouped into at most `cells` cells of whole values from the first bin's low to the
// last bin's high, equally wide but for rounding; fewer when the span holds fewer values. A bin
// counts in the cell of its low end.
std::vector<HistogramBin> Regroup(const std::vector<HistogramBin>& bins, std::int64_t cells);

// A text histogram of the bins: the cells of Regroup(bins, cells), each drawn from
// " .:-=+*#%@" by its share of the fullest cell (an empty cell is a space, any other at least
// '.').
std::string Histogram(const std::vector<HistogramBin>& bins, int cells);

// A summary format: counts every character, writes its form at the end of a whole run. Only
// the fields the run's kind writes are counted. A field whose bins hold one value each is
// counted by a count of its bin alone, its n, sum and extremes found from the bins when they are
// read or the bins move (Settle); any other value takes AddCounted. The counts, and so the output,
// are those of AddValue on every value in turn.
class SummaryFormat : public Format {
public:
    void Begin(const RunInfo& run, std::string& out) final;
    void Character(const CharacterView& view, std::string& out) final;
    void End(const RunInfo& run, bool whole, std::string& out) final;

protected:
    virtual void Write(const Stats& stats, const RunInfo& run, std::string& out) = 0;

private:
    // One counted row: where a value of it counts without a branch on the value.
    struct Tally {
        std::size_t row = 0;
        std::int64_t origin = 0;          // the field's origin while its bins hold one value each
        std::uint64_t limit = 0;          // kHistogramBins then, else 0: every value takes Add
        std::uint32_t* counts = nullptr;  // this row's kHistogramBins counts in counts_
    };

    // A value outside the tally's window: the field settled and the value added in full.
    void Add(Tally& tally, int value);
    // Sets the tally's window from its field as it stands.
    void Arm(Tally& tally);
    // Moves the tally's counts into its field's bins.
    void Flush(Tally& tally);
    // Makes the field's n, sum, min and max those of its bins, where they hold one value each.
    static void Settle(FieldStats& field);
    // CountClass, with a look-up among the classes seen that takes no branch on which it is.
    void CountTitle(std::string_view title);
    // Counts the rows the rules library dealt for one character.
    void CountDealt(std::optional<std::span<const CommonDraw>> dealt);
    // Moves the flat counts into the tables' stats.
    void FillTables();

    // Where the counts of one of the rules library's tables stand in dealt_counts_.
    struct DealtRows {
        std::uint32_t first = 0;
        std::uint32_t rows = 0;
    };

    Stats stats_;
    const DetailTables* details_ = nullptr;     // the run's, or null: no tables counted
    std::vector<std::uint64_t> detail_counts_;  // by DetailTables::RowIndex
    std::vector<DealtRows> dealt_rows_;         // by TableNames() position; empty: not counted
    std::vector<std::uint64_t> dealt_counts_;
    std::vector<Tally> tallies_;  // the rows counted: the fields the kind writes, the notes
    // The tallies' counts, side by side: half the bytes of the bins, so fewer lines in cache.
    std::vector<std::uint32_t> counts_;
    std::uint32_t unflushed_ = 0;  // characters since the counts were flushed, below 2^31
    std::size_t last_class_ = 0;   // where the last character's title was found
    std::array<std::uint64_t, kMaxClasses> class_keys_{};  // TitleKey of each class by name
};

}  // namespace host

namespace host {

// The summary format that writes its form with `Append`, for the format table.
template <void (*Append)(std::string&, const Stats&, const RunInfo&)>
std::unique_ptr<Format> MakeSummary() {
    class In final : public SummaryFormat {
        void Write(const Stats& stats, const RunInfo& run, std::string& out) override {
            Append(out, stats, run);
        }
    };
    return std::make_unique<In>();
}

}  // namespace host
