// MakePredator: a random predator creature with natural weapons, abilities, magic, food,
// orientation and a weakness from the rules library.
#include <varnsgen/varnsgen.h>

#include "generators/steps.h"
#include "platform.h"  // KeepLastError
#include "plugin/notes.h"
#include "vocabulary/tables.h"
#include "vocabulary/texts.h"

using namespace varnsgen;

namespace {

constexpr SpecData kTypeNote = TypeNote(vocabulary::kPredatorType);

// attributes[0] to attributes[6], in index order; attributes[7] comes from Speed().
constexpr Dice kAttributes[7] = {
    {2, 4, 4, 1, 0},   // 2d4+4
    {1, 6, 6, 1, 0},   // 1d6+6
    {1, 6, 3, 1, 0},   // 1d6+3
    {3, 6, 12, 1, 0},  // 3d6+12
    {2, 6, 12, 1, 0},  // 2d6+12
    {4, 4, 12, 1, 0},  // 4d4+12
    {2, 4, 0, 1, 0},   // 2d4
};

// After the attributes: mdc 2d4x10, creature score 3d4+4, ppe 1d4x10, psionic points 2d6 and the
// size roll 1d10.
constexpr Dice kPools[5] = {
    {2, 4, 0, 10, 0}, {3, 4, 4, 1, 0}, {1, 4, 0, 10, 0}, {2, 6, 0, 1, 0}, {1, 10, 0, 1, 0},
};

// Size by 1d10, with the mdc added for the larger rows.
constexpr SizeRow kSizes[] = {
    {1, 5, 0, 1},  {2, 6, 0, 1},  {3, 7, 0, 1},  {4, 10, 0, 1}, {5, 12, 1, 1},
    {6, 15, 2, 1}, {7, 18, 3, 1}, {8, 20, 4, 1}, {9, 22, 6, 1}, {10, 25, 1, 10},
};

using vocabulary::kClawedTail;
using vocabulary::kGreatHearing;
using vocabulary::kHorn;
using vocabulary::kPrehensileTail;
using vocabulary::kTentacles;

using IndexedFind = void (*)(SpecData&, int&);

// Draws entries 0 and 1 with their index slots until the slots differ.
void DrawIndexedPair(IndexedFind find, SpecData* entries, int* slots) {
    DrawUntil(
        [&] {
            find(entries[0], slots[0]);
            find(entries[1], slots[1]);
        },
        [&] { return slots[0] != slots[1]; });
}

// A tentacle raises the creature score, a tail the attacks, a horn the mdc by 3d6.
void ApplyDamageEntry(Record& record, const SpecData& entry, RandomContext& random) {
    if (TextIs(entry.text, kTentacles)) record.creature_score += 1;
    if (TextIs(entry.text, kPrehensileTail)) {
        record.attacks += 1;
    } else if (TextIs(entry.text, kClawedTail)) {
        record.attacks += 1;
    }
    if (TextIs(entry.text, kHorn)) record.mdc += Roll(random, 3, 6, 0, 1, 0);
}

}  // namespace

SpecNode* varnsgen::PredatorSteps(Record& record, RandomContext& random) {
    SpecData entries[kScratchEntries];
    ClearEntries(entries, 2);
    int slots[2] = {0, 0};  // written by FindDamage and FindAbilities before they are compared

    record.class_name[0] = '\0';
    RollTable<kAttributes>(record.attributes, random);
    record.attributes[7] = Speed();
    record.structure_points = 0;
    int pools[5];
    RollTable<kPools>(pools, random);
    record.mdc = pools[0];
    record.creature_score = pools[1];
    record.ppe = pools[2];
    record.psionic_points = pools[3];
    ApplySizeRow(record, SizeForRoll(kSizes, pools[4]), random);
    record.attacks = Roll(random, 1, 4, 0, 1, 0);

    SpecNode* tail = StartNotes(record, kTypeNote);

    DrawIndexedPair(FindDamage, entries, slots);
    ApplyDamageEntry(record, entries[0], random);
    ApplyDamageEntry(record, entries[1], random);
    tail = AppendSpecs(entries, 2, tail);

    DrawIndexedPair(FindAbilities, entries, slots);
    const int great_hearing =
        int{TextIs(entries[0].text, kGreatHearing)} + int{TextIs(entries[1].text, kGreatHearing)};
    tail = AppendSpecs(entries, 2, tail);

    DrawUntil(
        [&] {
            FindMagic(entries[0]);
            FindMagic(entries[1]);
        },
        [&] { return !SameText(entries[0], entries[1]); });
    tail = AppendSpecs(entries, 2, tail);

    FindFood(entries[0]);
    FindOrientation(entries[1]);
    tail = AppendSpecs(entries, 2, tail);

    FindWeakness(entries[0]);
    tail = AppendSpecs(entries, 1, tail);

    WriteText(entries[0].text, vocabulary::kPredatorNotes);
    WriteText(entries[0].title, vocabulary::kNotesTitle);
    tail = AppendSpecs(entries, 1, tail);

    record.bonuses[0] = Roll(random, 1, 4, 0, 1, 0) + great_hearing;
    record.bonuses[1] = 1;

    HandOnBonuses(record);
    return tail;
}

void MakePredator(Record& record) {
    [[maybe_unused]] const KeepLastError keep_last_error;
    RandomContext random;
    PredatorSteps(record, random);
}
