// The stand-in rules library: our own `Common`, so that the plug-in links, runs and is tested
// here and so that varns-roll has tables to roll on. The real host ships its own `Common`.
//
// The fifteen operations are those of <varnsgen/common.h>. This header states the rules the
// stand-in follows and gives the tests a read-only view of its tables; the view is not exported
// from the shared library (only the fifteen operations are), so tests compile the library's objects
// in.
//
// Rules of the stand-in:
// - Every Find operation copies one row of its table: the row's title and text, each with its
//   NUL and nothing more, so the bytes behind the NULs keep what the entry held. Every title
//   fits 16 bytes and every text 256 with its NUL (checked at compile time).
// - Rows are picked with the library's own random source, one per thread, seeded from the clock
//   and the thread at its first use; the plug-in's random source is never touched. When the
//   environment variable VARNSGEN_SEED holds a valid seed at that first use, the source is
//   seeded from it alone (mixed with a constant of the library's own), so every thread seeded
//   under one value deals the same rows.
// - Its tables are the built-in ones below until varnsgen_common_take_tables or
//   varnsgen_common_take_tables_weighted (common/take_tables.h) gives rows for some of them; a
//   table may then have a single row, and up to kMaxRows.
// - No repeats close together: a table never deals one of its last min(6, rows - 1) picks on the
//   same thread again. Six draws in a row from one table therefore differ, so the plug-in's
//   pairs and its batches of five and six are accepted at their first draw.
// - A weighted table (one given with weights) deals each row with a chance of its weight over
//   the table's total, every draw apart from the last ones: its picks may repeat, and the
//   plug-in's draw-again loops see to the sets that must differ.
// - FindDamage and FindAbilities set the index slot to the row's position in its table (0 up).
// - FindSpells(place, level, entry): `level` picks the table, 1 to 4 (values below 1 read as 1,
//   above 4 as 4); `place` 0 starts a new run, and no spell repeats within a run while its
//   table has unused rows (of a weighted table, one of those by their weights).
// - FindBionicAccessory: one table for each `bionic_limbs` value 0 to 4; other values read as 4.
//   FindPsionic: one table for each `psionic_cat` value 0 to 3; other values read as 0.
// - Speed() is 2d6+6 (8 to 18) on the library's own random source.
// - Compare is true when all its texts differ from each other (each compared up to its NUL or
//   the 256 bytes of its field, whichever comes first).
// - AttributeBonuses writes only inside its three blocks: attributes[0..7] and bonuses[0..1] are
//   left alone; with B(s) = (s - 14) / 2 for a score s of 16 or more and 0 below,
//     bonuses[2] = B(attributes[0]) + input_a, bonuses[3] = B(attributes[1]) + input_a,
//     bonuses[4] = B(attributes[7]) + input_b, extra_bonuses[i] = B(attributes[i]) for i 0 to 7,
//     extra_bonuses[8] = input_a + input_b,
//   all with two's complement wrap-around. It sets these values, never adds to them, so a second
//   call on the same record gives the same blocks.
// - A thread that called varnsgen_common_log_draws (common/dealt.h) logs each row its Find
//   operations deal, after the row is copied; the log changes no draw.
// - Every operation may be called from any thread at once: the tables are constant and the rest
//   of the state is per thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vocabulary/limits.h"
#include "vocabulary/tables.h"

namespace stand_in {

// A row's title and text, with their sizes (each with its NUL) worked out at compile time, so
// that a Find copies them without measuring them.
struct Row {
    const char* title;
    const char* text;
    std::uint16_t title_size;
    std::uint16_t text_size;

    // Measures at compile time for the built-in rows, at run time for rows a caller gives.
    constexpr Row(const char* row_title, const char* row_text)
        : title(row_title),
          text(row_text),
          title_size(Size(row_title)),
          text_size(Size(row_text)) {}

private:
    static constexpr std::uint16_t Size(const char* s) {
        std::size_t n = 0;
        while (s[n] != '\0')
            ++n;
        return static_cast<std::uint16_t>(n + 1);
    }
};

struct Table {
    const char* name;  // for test messages: "damage", "spells level 2", ...
    const Row* rows;
    std::size_t size;
    const char* key;  // its name in a rules file: "damage", "spells_2", ...
    // A weighted table: the running totals of its rows' weights, up_to[r] the sum of the
    // weights of rows 0 to r (up_to[size - 1] the whole, below 2^32). Null for a table that
    // deals by the no-repeat rule (every built-in one).
    const std::uint32_t* up_to = nullptr;
};

// How many tables the library has.
constexpr std::size_t kTableCount = vocabulary::kTables.size();

// Every table of the library as the operations deal from it, in a fixed order; `count` receives
// their number (kTableCount).
const Table* AllTables(std::size_t& count);

// The built-in tables, in the same order, whatever rows the library was given.
const Table* BuiltInTables(std::size_t& count);

// Table `table` (an AllTables position) deals from `rows` from now on, by the weights whose
// running totals `up_to` holds (null: by the no-repeat rule); the caller keeps both alive and
// calls this only while no operation runs (common/take_tables.cpp does both).
void ReplaceRows(std::size_t table, const Row* rows, std::size_t size,
                 const std::uint32_t* up_to = nullptr);

// Every table deals from its built-in rows again.
void RestoreBuiltInRows();

// Every thread forgets its recent picks and spell runs at its next operation: the rows they
// name may have changed.
void ForgetRecentPicks();

// The tables behind the Find operations, as the operations pick them.
const Table& DamageTable();
const Table& AbilitiesTable();
const Table& MagicTable();
const Table& FoodTable();
const Table& OrientationTable();
const Table& WeaknessTable();
const Table& BionicLimbTable();
const Table& CyberneticTable();
const Table& BionicAccessoryTable(int limb);  // 0 to 4
const Table& SpellTable(int level);           // 1 to 4
const Table& PsionicTable(int category);      // 0 to 3

// How many of a table's latest picks it never deals again on the same thread.
constexpr std::size_t kNoRepeat = 6;

// The most rows a table has, enough for a d1000 table of one face a row (checked at compile
// time for the built-in rows, by varnsgen_common_take_tables for given ones): the library keeps,
// per thread, an array of this many row numbers for each table.
constexpr std::size_t kMaxRows = vocabulary::kMaxRows;

// The most weight a row has, so that a table's total stays below 2^32.
constexpr std::uint32_t kMaxWeight = vocabulary::kMaxWeight;

}  // namespace stand_in
