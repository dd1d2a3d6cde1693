// MakeHumanRCC: an ordinary human with a chance of psionics.
#include <varnsgen/varnsgen.h>

#include "generators/steps.h"
#include "platform.h"  // KeepLastError
#include "plugin/notes.h"
#include "vocabulary/texts.h"

using namespace varnsgen;

namespace {

constexpr SpecData kTypeNote = TypeNote(vocabulary::kHumanType);

// attributes[0] to attributes[7], each 3d6.
constexpr Dice kAttributes[8] = {
    {3, 6, 0, 1, 0}, {3, 6, 0, 1, 0}, {3, 6, 0, 1, 0}, {3, 6, 0, 1, 0},
    {3, 6, 0, 1, 0}, {3, 6, 0, 1, 0}, {3, 6, 0, 1, 0}, {3, 6, 0, 1, 0},
};

constexpr int kExtraDieFrom = 16;  // a 3d6 of 16 or more gets one more die

// After the extra dice: vitality's 1d6, 2d6 ppe and the size's 1d2 (the size is 4 more).
constexpr Dice kPools[3] = {{1, 6, 0, 1, 0}, {2, 6, 0, 1, 0}, {1, 2, 0, 1, 0}};

// The psionic grade by 1d100: below 10 "Major", below 25 "Minor", else "None".
void RollPsionicGrade(Record& record, SpecData& grade, RandomContext& random) {
    const int roll = Roll(random, 1, 100, 0, 1, 0);
    if (roll < 10) {
        WriteText(grade.text, vocabulary::kMajorGrade);
        record.psionic_points = Roll(random, 4, 6, 0, 1, 0) + record.attributes[1];
        record.psionic_threshold = 12;
    } else if (roll < 25) {
        WriteText(grade.text, vocabulary::kMinorGrade);
        record.psionic_points = Roll(random, 2, 6, 0, 1, 0) + record.attributes[1];
        record.psionic_threshold = 12;
    } else {
        WriteText(grade.text, vocabulary::kNoGrade);
    }
}

}  // namespace

void MakeHumanRCC(Record& record) {
    [[maybe_unused]] const KeepLastError keep_last_error;
    SpecData entries[kScratchEntries];
    ClearEntries(entries, 1);
    RandomContext random;

    RollTable<kAttributes>(record.attributes, random);
    for (int& attribute : record.attributes) {
        if (attribute >= kExtraDieFrom) attribute += Roll(random, 1, 6, 0, 1, 0);
    }
    int pools[3];
    RollTable<kPools>(pools, random);
    record.vitality = pools[0] + record.attributes[5];
    record.ppe = pools[1];
    record.size = pools[2] + 4;
    record.psionic_threshold = 15;

    SpecNode* head = StartNotes(record, kTypeNote);
    WriteText(entries[0].title, vocabulary::kPsionicsTitle);
    RollPsionicGrade(record, entries[0], random);
    AppendSpecs(entries, 1, head);

    HandOnBonuses(record);
}
