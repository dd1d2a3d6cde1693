// MakeHumanRCC: an ordinary human with a chance of psionics.
#include <varnsgen/varnsgen.h>

#include "generators/steps.h"
#include "platform.h"  // KeepLastError
#include "plugin/notes.h"

using namespace varnsgen;

namespace {

constexpr SpecData kTypeNote = TypeNote("The Varns Creator Simple Human");

constexpr int kExtraDieFrom = 16;  // a 3d6 of 16 or more gets one more die

// The psionic grade by 1d100: below 10 "Major", below 25 "Minor", else "None".
void RollPsionicGrade(Record& record, SpecData& grade, RandomContext& random) {
    const int roll = Roll(random, 1, 100, 0, 1, 0);
    if (roll < 10) {
        WriteText(grade.text, "Major");
        record.psionic_points = Roll(random, 4, 6, 0, 1, 0) + record.attributes[1];
        record.psionic_threshold = 12;
    } else if (roll < 25) {
        WriteText(grade.text, "Minor");
        record.psionic_points = Roll(random, 2, 6, 0, 1, 0) + record.attributes[1];
        record.psionic_threshold = 12;
    } else {
        WriteText(grade.text, "None");
    }
}

}  // namespace

void MakeHumanRCC(Record& record) {
    [[maybe_unused]] const KeepLastError keep_last_error;
    SpecData entries[kScratchEntries];
    ClearEntries(entries, 1);
    RandomContext random;

    for (int& attribute : record.attributes)
        attribute = Roll(random, 3, 6, 0, 1, 0);
    for (int& attribute : record.attributes) {
        if (attribute >= kExtraDieFrom) attribute += Roll(random, 1, 6, 0, 1, 0);
    }
    record.vitality = Roll(random, 1, 6, 0, 1, 0) + record.attributes[5];
    record.ppe = Roll(random, 2, 6, 0, 1, 0);
    record.size = Roll(random, 1, 2, 0, 1, 0) + 4;
    record.psionic_threshold = 15;

    SpecNode* head = StartNotes(record, kTypeNote);
    WriteText(entries[0].title, "Psionics");
    RollPsionicGrade(record, entries[0], random);
    AppendSpecs(entries, 1, head);

    HandOnBonuses(record);
}
