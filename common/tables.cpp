// The stand-in's tables: the vocabulary's built-in rows (vocabulary/tables.h), measured at
// compile time, and the rows the library deals from now.
#include "vocabulary/tables.h"

#include <array>
#include <cstddef>
#include <span>
#include <utility>

#include "common/stand_in.h"

namespace stand_in {
namespace {

// A vocabulary table's rows, measured once at compile time.
template <std::size_t kTable, std::size_t... kRow>
constexpr std::array<Row, sizeof...(kRow)> Measure(std::index_sequence<kRow...>) {
    constexpr std::span<const vocabulary::Row> rows = vocabulary::kTables[kTable].rows;
    return {Row(rows[kRow].title, rows[kRow].text)...};
}

template <std::size_t kTable>
constexpr auto kRows =
    Measure<kTable>(std::make_index_sequence<vocabulary::kTables[kTable].rows.size()>());

template <std::size_t... kTable>
constexpr std::array<Table, sizeof...(kTable)> MakeTables(std::index_sequence<kTable...>) {
    return {Table{vocabulary::kTables[kTable].called.data(), kRows<kTable>.data(),
                  kRows<kTable>.size(), vocabulary::kTables[kTable].name.data(), nullptr}...};
}

// The built-in tables, in the vocabulary's order; the accessors below index into it.
constexpr std::array<Table, kTableCount> kBuiltIn =
    MakeTables(std::make_index_sequence<kTableCount>());

// The tables the operations deal from: the built-in ones until ReplaceRows gives others.
constinit std::array<Table, kTableCount> g_tables = kBuiltIn;

constexpr int kFirstAccessory = vocabulary::kFirstAccessoryTable;
constexpr int kFirstSpell = vocabulary::kFirstSpellTable;
constexpr int kFirstPsionic = vocabulary::kFirstPsionicTable;

}  // namespace

// The pointer is to the live array, so a caller that keeps it sees other rows and sizes after
// ReplaceRows or RestoreBuiltInRows.
const Table* AllTables(std::size_t& count) {
    count = g_tables.size();
    return g_tables.data();
}

// TableNumber searches the keys here and uses the position it finds for ReplaceRows, which works
// because both arrays share one order.
const Table* BuiltInTables(std::size_t& count) {
    // This is always kTableCount, even if kBuiltIn listed fewer entries: the rest would compile as
    // empty tables with null keys, and TableNumber hands each key to strcmp. The constant and the
    // list must change together.
    count = kBuiltIn.size();
    return kBuiltIn.data();
}

// Neither `table` nor `size` is checked here. Take passes positions below kTableCount and skips
// empty row sets, after CheckTable has passed the whole input. The name and key stay, so the table
// is still found by the same key.
void ReplaceRows(std::size_t table, const Row* rows, std::size_t size, const std::uint32_t* up_to) {
    g_tables[table].rows = rows;
    g_tables[table].size = size;
    // Written even when null, so weights from an earlier call don't linger beside new rows.
    // Weights 1, 2 and 3 arrive from Copy as the running totals 1, 3 and 6, one for each row.
    g_tables[table].up_to = up_to;
}

// Take calls this before it puts in new rows, so that tables left out of the new set stop pointing
// at the previous rows, which are freed at its end. ~InUse calls it for the same reason before its
// rows go. Recent picks are not cleared here; Take does that with ForgetRecentPicks.
void RestoreBuiltInRows() {
    // Copies whole entries, so rows, size and weights return together and a size can't be left
    // paired with another table's rows. It allocates nothing, so it can't fail halfway.
    g_tables = kBuiltIn;
}

// Like the accessors after it, this returns the live entry by reference: the reference stays valid
// when rows are replaced, but what it shows changes. The index is the entry's place in kBuiltIn.
const Table& DamageTable() {
    return g_tables[0];
}
const Table& AbilitiesTable() {
    return g_tables[1];
}
const Table& MagicTable() {
    return g_tables[2];
}
const Table& FoodTable() {
    return g_tables[3];
}
const Table& OrientationTable() {
    return g_tables[4];
}
const Table& WeaknessTable() {
    return g_tables[5];
}
const Table& BionicLimbTable() {
    return g_tables[6];
}
const Table& CyberneticTable() {
    return g_tables[7];
}

const Table& BionicAccessoryTable(int limb) {
    // Limb 2 gives 8 + 2 = 10, the leg table; both 9 and -1 give 8 + 4 = 12, the body table. The
    // test on both ends keeps the index inside the accessory group.
    return g_tables[kFirstAccessory + (limb >= 0 && limb <= 4 ? limb : 4)];
}

const Table& SpellTable(int level) {
    // Clamps to the nearest level instead of using one fallback: 0 becomes 1 and deals from
    // position 13, 7 becomes 4 and deals from 16.
    const int clamped = level < 1 ? 1 : (level > 4 ? 4 : level);
    return g_tables[kFirstSpell + clamped - 1];
}

const Table& PsionicTable(int category) {
    // Category 3 gives 17 + 3 = 20, the last position in the array. Values outside the range fall
    // back to the first table of the group, where the accessories fall back to their last: 5 gives
    // 17.
    return g_tables[kFirstPsionic + (category >= 0 && category <= 3 ? category : 0)];
}

}  // namespace stand_in
