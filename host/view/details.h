// Details: flavour beside the record's numbers (appearance, manner, motive, ...), rolled by
// varns-roll on detail tables of its own, built in or from a rules file's [details.NAME]. A
// row's text may roll another detail table ({NAME}) or dice ({NdM+K}) where it stands
// (host/view/braces.h); a table's die may be a formula ("2d6+1"), its rows' ranges covering the
// formula's totals once; `unique = N` draws N different rows.
//
// Each top-level table of a character draws from a generator of its own, seeded from the
// character's seed, index and the table's name alone, and the tables it names draw from the same
// one in text order: details take nothing from the plug-in's or Common's random sources, so they
// never move a draw, and `--seed S --index K` gives them back.
//
// DetailTables is made once (MakeDetailTables checks what it is given as a whole) and then
// constant: any thread may roll on it. Making it bounds every expansion: no cycle, at most
// kMaxDetailDepth tables deep, at most kMaxDetailBytes bytes, so a roll's time and memory are
// bounded by construction.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/catalog/fields.h"
#include "host/catalog/kinds.h"
#include "host/view/braces.h"

namespace host {

constexpr std::size_t kMaxDetailBytes = 4096;  // of one detail's expanded text
constexpr int kMaxDetailDepth = 8;             // tables naming tables, the top one counted
constexpr std::size_t kDetailTitleBytes = 32;
constexpr std::size_t kDetailRowBytes = 255;  // of a row's text as written
constexpr std::size_t kMaxDetailRows = 1000;
constexpr std::size_t kMaxDetailTables = 256;
constexpr std::size_t kDetailNameBytes = 32;

// The kinds a table is for, KindBit() of each (host/catalog/fields.h); none: only other tables
// roll it.
using KindMask = unsigned;
constexpr KindMask kAllKinds =
    KindBit(Kind::human) | KindBit(Kind::predator) | KindBit(Kind::monster);

// Where a table or row stands in its file, for messages; line 0: built in.
struct SourcePlace {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
};

struct DetailRowSpec {
    std::string text;
    std::uint32_t weight = 1;  // its chance among the rows; a die's row: the faces it covers
    std::int32_t low = 0;      // a die's row: the totals it covers, low to high
    std::int32_t high = 0;
    SourcePlace place;  // of the text's string
    bool operator==(const DetailRowSpec& o) const {
        return text == o.text && weight == o.weight && low == o.low && high == o.high;
    }
};

// A detail table as written.
struct DetailTableSpec {
    std::string name;   // [details.NAME]: lowercase letters, digits and '_'
    std::string title;  // what a character shows it under
    KindMask kinds = kAllKinds;
    std::string die;           // a dice formula ("d20", "2d6+1"), or "" for rows by weight
    std::uint32_t unique = 1;  // rows drawn, each different
    bool off = false;          // a rules file drops the built-in table of this name
    std::vector<DetailRowSpec> rows;
    SourcePlace place;  // of its header
    bool operator==(const DetailTableSpec& o) const {
        return name == o.name && title == o.title && kinds == o.kinds && die == o.die &&
               unique == o.unique && off == o.off && rows == o.rows;
    }
};

// varns-roll's own tables, in the order characters show them.
std::span<const DetailTableSpec> BuiltInDetailSpecs();

// The built-in tables with a rules file's: a table `off` drops the built-in one of its name, a
// table of a built-in name replaces it where it stands, any other comes after them, in the
// file's order.
std::vector<DetailTableSpec> MergeDetailSpecs(std::span<const DetailTableSpec> built_in,
                                              std::span<const DetailTableSpec> file);

// What is wrong with a table: the table (its position in the specs), the row (npos: the table
// itself) and the byte of the row's text (npos: the row as a whole).
struct DetailFault {
    std::size_t table = 0;
    std::size_t row = static_cast<std::size_t>(-1);
    std::size_t offset = static_cast<std::size_t>(-1);
    std::string message;
};

// A piece of a row made ready to roll.
struct DetailStep {
    PieceKind kind = PieceKind::literal;
    std::uint32_t at = 0;  // literal: its bytes in the row's text, then in the table's literals
    std::uint32_t size = 0;
    std::size_t table = 0;  // name: the table it rolls
    Dice dice;              // dice
};

// A detail's `row` where no one row's text is the whole detail: dice, another table or more
// than one row made it.
constexpr std::uint32_t kComposedDetail = static_cast<std::uint32_t>(-1);

// One detail of a character: the table's name and title, and the expanded text.
struct Detail {
    std::string_view table;
    std::string_view title;
    std::string_view text;
    std::uint32_t table_id = 0;  // the table's position in specs()
    // The row whose text (braces read) is the whole detail, numbered among every row of the
    // tables (below DetailTables::RowCount()), or kComposedDetail: a row gives the same text
    // each time, so a format may make what it writes of it once.
    std::uint32_t row = kComposedDetail;
};

// Which row of which table a roll took: what --stats counts.
struct DetailDraw {
    std::size_t table;
    std::size_t row;
};

class DetailTables {
public:
    DetailTables() = default;
    // Moved, never copied: what it keeps at hand views its own specs.
    DetailTables(DetailTables&&) = default;
    DetailTables& operator=(DetailTables&&) = default;
    DetailTables(const DetailTables&) = delete;
    DetailTables& operator=(const DetailTables&) = delete;

    std::span<const DetailTableSpec> specs() const { return specs_; }
    std::size_t size() const { return specs_.size(); }
    // Every title and row is printable ASCII: so is every detail, which needs no conversion.
    bool plain() const { return plain_; }
    // The table named `name`, or none.
    std::optional<std::size_t> Find(std::string_view name) const;
    // The rows of every table, one after the other: row `row` of table `table` is
    // RowIndex(table, row), below RowCount().
    std::size_t RowCount() const { return row_count_; }
    std::size_t RowIndex(std::size_t table, std::size_t row) const {
        return ready_[table].first_row + row;
    }

    // Appends the details of character `index` of `seed`, rolled as `kind`, to `out`, their
    // texts in `arena` (cleared first; the details view it until the next call). Each draw of
    // a row goes to `draws` where it is not null.
    void Roll(Kind kind, std::uint32_t seed, long long index, std::vector<Detail>& out,
              std::string& arena, std::vector<DetailDraw>* draws = nullptr) const;

    // Table `table` alone, for roll `index` of `seed`: its text as a character would show it.
    std::string RollOne(std::size_t table, std::uint32_t seed, long long index,
                        std::vector<DetailDraw>* draws = nullptr) const;

    // Counts the draws that Roll makes for character `index` of `seed` as `kind`, without making
    // their texts: the same draws, each adding 1 to counts[RowIndex(table, row)] (RowCount()
    // counts). Allocates nothing.
    void CountDraws(Kind kind, std::uint32_t seed, long long index, std::uint64_t* counts) const;

    // Each row's expected share of a table's draws (a die formula's chance of its range, or
    // its weight), summing to 1; empty when it cannot be computed cheaply.
    std::vector<double> Shares(std::size_t table) const;

private:
    friend DetailTables MakeDetailTables(std::vector<DetailTableSpec>, std::vector<DetailFault>&);
    struct Ready {
        std::vector<std::vector<DetailStep>> rows;  // by row; next literals are one step
        std::string literals;                       // the rows' literal bytes, braces read
        // By row: the bytes in `literals` of a row of one literal step or none, its text
        // alone; size kComposedDetail for a row that rolls dice or tables.
        struct Whole {
            std::uint32_t at = 0;
            std::uint32_t size = kComposedDetail;
        };
        std::vector<Whole> whole;
        std::vector<std::uint64_t> running;  // rows by weight: running totals
        std::optional<Dice> die;
        std::vector<std::size_t> by_low;    // die: rows by their lowest total
        std::uint64_t name_hash = 0;        // of the table's name, for its generator's seed
        std::vector<std::uint16_t> row_of;  // by weight, a light table: the row of each draw
        std::uint32_t first_row = 0;        // its first row's number among every table's
    };
    // A table that a kind rolls, with what its first draw takes at hand.
    struct Top {
        Detail detail;  // its name and title, viewing its spec
        std::uint64_t name_hash = 0;
        std::uint32_t table = 0;
        std::uint32_t weights = 0;  // a light table drawn once: its weights in all; else 0
    };
    class Source;
    struct Taken;
    // Where an expansion's results go, each where it is not null: the text, each draw, and the
    // count of each row drawn (by RowIndex). Without a text, a row that rolls nothing more is
    // not read.
    struct Sinks {
        std::string* text = nullptr;
        std::vector<DetailDraw>* draws = nullptr;
        std::uint64_t* counts = nullptr;
    };
    static void JoinLiterals(const DetailTableSpec& spec, Ready& ready);
    // Draws `table`'s rows and appends their texts, expanded, to the sinks' text.
    void Expand(std::size_t table, Source& source, const Sinks& sinks) const;
    // Appends row `row` of `table`, its braces rolled.
    void ExpandRow(std::size_t table, std::size_t row, Source& source, const Sinks& sinks) const;
    // Row `row` of `table` was drawn: to the sinks' draws and counts.
    void Drawn(std::size_t table, std::size_t row, const Sinks& sinks) const {
        if (sinks.draws != nullptr) sinks.draws->push_back({table, row});
        if (sinks.counts != nullptr) ++sinks.counts[RowIndex(table, row)];
    }
    // Whether row `row` of `table` rolls dice or tables: more draws after its own.
    bool Composed(std::size_t table, std::size_t row) const {
        return ready_[table].whole[row].size == kComposedDetail;
    }
    // A row of `table`, none of `taken` where it is not null.
    std::size_t Draw(std::size_t table, Source& source, const Taken* taken) const;
    static std::string_view Literal(const Ready& ready, const DetailStep& step) {
        return std::string_view(ready.literals).substr(step.at, step.size);
    }

    std::vector<DetailTableSpec> specs_;
    std::vector<Ready> ready_;
    std::array<std::vector<Top>, kKinds.size()> top_;  // each kind's tables, in order
    std::size_t row_count_ = 0;
    bool plain_ = true;
};

// Checks `specs` as a whole and makes them ready to roll: every fault goes to `faults` (a
// table with a fault makes a DetailTables that rolls nothing). Checks each name, title, kinds,
// die, row text and range, unique, every {NAME} and {NdM+K}, cycles, depth and expansion size.
DetailTables MakeDetailTables(std::vector<DetailTableSpec> specs, std::vector<DetailFault>& faults);

// The built-in tables, made once.
const DetailTables& BuiltInDetails();

}  // namespace host
