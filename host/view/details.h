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
    std::uint32_t at = 0;  // literal: its bytes in the row's text
    std::uint32_t size = 0;
    std::size_t table = 0;  // name: the table it rolls
    Dice dice;              // dice
};

// One detail of a character: the table's name and title, and the expanded text.
struct Detail {
    std::string_view table;
    std::string_view title;
    std::string_view text;
};

// Which row of which table a roll took: what --stats counts.
struct DetailDraw {
    std::size_t table;
    std::size_t row;
};

class DetailTables {
public:
    DetailTables() = default;

    std::span<const DetailTableSpec> specs() const { return specs_; }
    std::size_t size() const { return specs_.size(); }
    // Every title and row is printable ASCII: so is every detail, which needs no conversion.
    bool plain() const { return plain_; }
    // The table named `name`, or none.
    std::optional<std::size_t> Find(std::string_view name) const;

    // Appends the details of character `index` of `seed`, rolled as `kind`, to `out`, their
    // texts in `arena` (cleared first; the details view it until the next call). Each draw of
    // a row goes to `draws` where it is not null.
    void Roll(Kind kind, std::uint32_t seed, long long index, std::vector<Detail>& out,
              std::string& arena, std::vector<DetailDraw>* draws = nullptr) const;

    // Table `table` alone, for roll `index` of `seed`: its text as a character would show it.
    std::string RollOne(std::size_t table, std::uint32_t seed, long long index,
                        std::vector<DetailDraw>* draws = nullptr) const;

    // The rows of every table one after the other: row `row` of table `table` is
    // RowIndex(table, row), from 0 to RowCount() - 1.
    std::size_t RowIndex(std::size_t table, std::size_t row) const {
        return first_row_[table] + row;
    }
    std::size_t RowCount() const { return row_count_; }

    // Counts the draws that Roll makes for character `index` of `seed` as `kind`, without making
    // their texts: the same draws, each adding 1 to counts[RowIndex(table, row)] (RowCount()
    // counts). Allocates nothing where no table draws a set of different rows (unique above 1).
    void CountDraws(Kind kind, std::uint32_t seed, long long index, std::uint64_t* counts) const;

    // Each row's expected share of a table's draws (a die formula's chance of its range, or
    // its weight), summing to 1; empty when it cannot be computed cheaply.
    std::vector<double> Shares(std::size_t table) const;

private:
    friend DetailTables MakeDetailTables(std::vector<DetailTableSpec>, std::vector<DetailFault>&);
    struct Ready {
        std::vector<std::vector<DetailStep>> rows;  // by row
        std::vector<std::uint64_t> running;         // rows by weight: running totals
        std::optional<Dice> die;
        std::vector<std::size_t> by_low;    // die: rows by their lowest total
        std::uint64_t name_hash = 0;        // of the table's name, for its generator's seed
        bool uniform = false;               // every row of weight 1, without a die
        std::vector<bool> rolls;            // by row: its text rolls a table or dice
        std::vector<std::uint16_t> row_of;  // by weight, a light table: the row of each draw
    };
    class Source;
    // Where an expansion's results go, each where it is not null: the text, each draw, and the
    // count of each row drawn (by RowIndex).
    struct Sinks {
        std::string* text = nullptr;
        std::vector<DetailDraw>* draws = nullptr;
        std::uint64_t* counts = nullptr;
    };
    void Expand(std::size_t table, Source& source, const Sinks& sinks) const;
    std::size_t Draw(std::size_t table, Source& source, const std::vector<bool>& taken) const;

    std::vector<DetailTableSpec> specs_;
    std::vector<Ready> ready_;
    std::array<std::vector<std::size_t>, kKinds.size()> top_;  // each kind's tables, in order
    std::vector<std::size_t> first_row_;                       // by table: RowIndex(table, 0)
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
