// The moves the three generators share: scratch entries, dice tables, text tests, the bounded
// redraw loop, the size tables and the closing AttributeBonuses call. Internal to the plug-in.
// Every roll of a call goes through the call's one RandomContext (plugin/random.h), made at the
// top of the exported function after its KeepLastError.
#pragma once

#include <varnsgen/common.h>
#include <varnsgen/record.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#include "plugin/notes.h"
#include "plugin/random.h"
#include "vocabulary/limits.h"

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

// Dice in jump-ahead lanes (random_detail::JumpOf, plugin/random.h): each die of a run of rolls
// whose count is known at compile time is computed from the run's first state at once: the same
// numbers in the same order, and the same state at the end, as rolling the dice one by one.

// random_detail::JumpOf(kSteps) as a constant, whatever the optimizer does.
template <int kSteps>
inline constexpr random_detail::Jump kJump = random_detail::JumpOf(kSteps);

// The dice of kTable's rows as one run: the steps before each row, and the run's length.
template <const auto& kTable>
struct DiceRun {
    static constexpr auto kFirstStep = [] {
        std::array<int, std::size(kTable)> first{};
        int steps = 0;
        for (std::size_t row = 0; row < std::size(kTable); ++row) {
            first[row] = steps;
            steps += kTable[row].count;
        }
        return first;
    }();
    static constexpr int kSteps = kFirstStep.back() + std::end(kTable)[-1].count;
};

// Row kRow of kTable rolled from the run's first state `start`.
template <const auto& kTable, std::size_t kRow, int... kDie>
inline int RollRowAt(std::uint32_t start, std::integer_sequence<int, kDie...>) {
    constexpr Dice kDice = kTable[kRow];
    static_assert(kDice.sides > 0, "a run's dice have sides");
    constexpr int kFirst = DiceRun<kTable>::kFirstStep[kRow];
    using random_detail::JumpFrom;
    const std::uint32_t sum =
        (0u + ... +
         static_cast<std::uint32_t>(
             random_detail::Output(JumpFrom(start, kJump<kFirst + kDie + 1>)) % kDice.sides + 1));
    return static_cast<int>((static_cast<std::uint32_t>(kDice.add) + sum) *
                                static_cast<std::uint32_t>(kDice.multiplier) +
                            static_cast<std::uint32_t>(kDice.post));
}

template <const auto& kTable, std::size_t... kRow>
inline void RollRows(int* fields, std::uint32_t start, std::index_sequence<kRow...>) {
    ((fields[kRow] =
          RollRowAt<kTable, kRow>(start, std::make_integer_sequence<int, kTable[kRow].count>())),
     ...);
}

// fields[i] = Roll(random, ...) with kTable[i]'s dice, for every row of the table in row order:
// the same results and draws, with the dice in lanes and each remainder by a constant (a
// multiplication).
template <const auto& kTable>
inline void RollTable(int* fields, RandomContext& random) {
    const auto start = static_cast<std::uint32_t>(random.state);
    RollRows<kTable>(fields, start, std::make_index_sequence<std::size(kTable)>());
    random.state = random_detail::JumpFrom(start, kJump<DiceRun<kTable>::kSteps>);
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

// Redraws: `draw` until `accepted` holds, at most vocabulary::kMaxDraws times, the last draw
// standing when none passed. Takes nothing from the random source itself.
template <typename Draw, typename Accepted>
inline void DrawUntil(Draw draw, Accepted accepted) {
    for (int drawn = 1;; ++drawn) {
        draw();
        if (accepted() || drawn >= vocabulary::kMaxDraws) return;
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
