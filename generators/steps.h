// The moves the three generators share: scratch entries, dice tables, text tests, the bounded
// redraw loop, the size tables and the closing AttributeBonuses call. Internal to the plug-in.
// Every roll of a call goes through the call's one RandomContext (plugin/random.h), made at the
// top of the exported function after its KeepLastError.
#pragma once

#include <varnsgen/common.h>
#include <varnsgen/record.h>

#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>

#include "plugin/notes.h"
#include "plugin/random.h"

namespace varnsgen {

// Each generator's working storage: this many entries in its own frame, entry 0 first.
constexpr int kScratchEntries = 25;

// Clears the first `used` scratch entries, so that no byte of the stack reaches a note.
inline void ClearEntries(SpecData* entries, int used) {
    ClearBytes(entries, sizeof(SpecData) * static_cast<std::size_t>(used));
}

// One roll as data: Roll(count, sides, add, multiplier, post).
struct Dice {
    int count;
    int sides;
    int add;
    int multiplier;
    int post;
};

inline int RollDice(RandomContext& random, const Dice& dice) {
    return Roll(random, dice.count, dice.sides, dice.add, dice.multiplier, dice.post);
}

// fields[i] = RollDice(kTable[i]) for every row of the table, in row order. Unrolled at compile
// time, so each roll's sides is a constant and its remainder a multiplication, as in a call
// written out (a loop over the table divides by the sides it loads).
template <const auto& kTable, std::size_t... kRow>
inline void RollRows(int* fields, RandomContext& random, std::index_sequence<kRow...>) {
    ((fields[kRow] = RollDice(random, kTable[kRow])), ...);
}

template <const auto& kTable>
inline void RollTable(int* fields, RandomContext& random) {
    RollRows<kTable>(fields, random, std::make_index_sequence<std::size(kTable)>());
}

// Whether the text in a field of `field_size` bytes is exactly `literal`: the whole
// NUL-terminated text, case-sensitive. Never reads past the field.
inline bool TextEquals(const char* field, std::size_t field_size, const char* literal) {
    const std::size_t size = std::strlen(literal) + 1;
    return size <= field_size && std::memcmp(field, literal, size) == 0;
}

template <std::size_t N>
inline bool TextIs(const char (&field)[N], const char* literal) {
    return TextEquals(field, N, literal);
}

// Whether two entries hold the same text. Titles are not compared; an unterminated text counts
// as its whole field.
inline bool SameText(const SpecData& a, const SpecData& b) {
    return std::strncmp(a.text, b.text, sizeof a.text) == 0;
}

// Redraws: at most this many draws of a pair or set; the last draw stands when none passed.
constexpr int kMaxDraws = 1000;

// Runs `draw` until `accepted` holds, at most kMaxDraws times. Takes nothing from the random
// source itself.
template <typename Draw, typename Accepted>
inline void DrawUntil(Draw draw, Accepted accepted) {
    for (int drawn = 1;; ++drawn) {
        draw();
        if (accepted() || drawn >= kMaxDraws) return;
    }
}

// A row of a size table: rolls up to `last_roll` set `size` and add `dice`d6 x `multiplier`
// to `mdc` (nothing when `dice` is 0).
struct SizeRow {
    int last_roll;
    int size;
    int dice;
    int multiplier;
};

template <std::size_t N>
inline const SizeRow& SizeForRoll(const SizeRow (&table)[N], int roll) {
    for (const SizeRow& row : table) {
        if (roll <= row.last_roll) return row;
    }
    return table[N - 1];
}

// Sets the record's size from the row and makes the row's mdc roll, if it has one, at once.
inline void ApplySizeRow(Record& record, const SizeRow& row, RandomContext& random) {
    record.size = row.size;
    if (row.dice > 0) record.mdc += Roll(random, row.dice, 6, 0, row.multiplier, 0);
}

// MakePredator's steps, on the caller's random state: all that MakePredator does (its closing
// AttributeBonuses call included), for MakePredator itself and the monster's predator class.
// Returns the last node of the list it started (its "Notes" node).
SpecNode* PredatorSteps(Record& record, RandomContext& random);

// Every generator's last step.
inline void HandOnBonuses(Record& record) {
    AttributeBonuses(record.attributes, record.bonuses, record.extra_bonuses, record.bonus_input_a,
                     record.bonus_input_b);
}

}  // namespace varnsgen
