// MakeIntelligentMonster: a random intelligent supernatural being of one of the vocabulary's
// classes (vocabulary/monster_classes.h), picked by a 1d20 roll, followed by one common tail of
// attributes, size and attacks.
#include <varnsgen/varnsgen.h>

#include <iterator>

#include "generators/steps.h"
#include "platform.h"  // KeepLastError
#include "plugin/notes.h"
#include "vocabulary/monster_classes.h"
#include "vocabulary/tables.h"
#include "vocabulary/texts.h"

using namespace varnsgen;

namespace {

using namespace vocabulary;  // the class titles and the fixed texts

constexpr SpecData kTypeNote = TypeNote(kMonsterType);

// Draws the accessory for `limb` into `accessory` when its text is one that takes one
// (kLimbAccessories); false, with no call, for any other limb text.
bool FitAccessory(const SpecData& limb, SpecData& accessory) {
    for (const LimbAccessory& row : kLimbAccessories) {
        if (TextIs(limb.text, row.limb_text)) {
            FindBionicAccessory(accessory, static_cast<bionic_limbs>(row.limb));
            return true;
        }
    }
    return false;
}

// Spells 0 to count-1, each with a fresh 1d4 rolled just before its call.
void DrawSpells(SpecData* entries, int count, RandomContext& random) {
    for (int i = 0; i < count; ++i)
        FindSpells(i, Roll(random, 1, 4, 0, 1, 0), entries[i]);
}

// Two entries drawn by `draw` until their texts differ.
template <typename Draw>
void DrawDistinctPair(SpecData& first, SpecData& second, Draw draw) {
    DrawUntil(
        [&] {
            draw(first);
            draw(second);
        },
        [&] { return !SameText(first, second); });
}

// Six psionic powers of one category, drawn again as a whole until Compare accepts them.
void DrawPsionicBatch(SpecData* e, psionic_cat category) {
    DrawUntil(
        [&] {
            for (int i = 0; i < 6; ++i)
                FindPsionic(category, e[i]);
        },
        [&] { return Compare(e[0].text, e[1].text, e[2].text, e[3].text, e[4].text, e[5].text); });
}

SpecNode* DemonicCyborg(Record& record, SpecData* e, SpecNode* tail, RandomContext& random) {
    ClearEntries(e, 5);
    WriteText(record.class_name, kCyborgTitle);
    FindBionicLimb(e[0]);
    FindBionicLimb(e[1]);
    const bool fitted[2] = {FitAccessory(e[0], e[2]), FitAccessory(e[1], e[3])};
    tail = AppendSpecs(e, 2, tail);
    for (int limb = 0; limb < 2; ++limb) {
        if (fitted[limb]) tail = AppendSpecs(&e[2 + limb], 1, tail);
    }

    FindBionicAccessory(e[0], limb_body);
    DrawDistinctPair(e[1], e[2], [](SpecData& entry) { FindCyberneticAccessory(entry); });
    tail = AppendSpecs(e, 3, tail);

    DrawSpells(e, 3, random);
    WriteText(e[3].text, kCyborgBatteries);
    WriteText(e[3].title, kNoteTitle);
    WriteText(e[4].text, kCyborgNoPowers);
    WriteText(e[4].title, kNoteTitle);
    tail = AppendSpecs(e, 5, tail);

    record.ppe = Roll(random, 1, 6, 0, 10, 0);
    record.psionic_threshold = 15;
    return tail;
}

SpecNode* LeyLineWalker(Record& record, SpecData* e, SpecNode* tail, RandomContext& random) {
    ClearEntries(e, 7);
    WriteText(record.class_name, kLeyLineWalkerTitle);
    DrawSpells(e, 7, random);
    tail = AppendSpecs(e, 7, tail);
    record.ppe = Roll(random, 2, 4, 0, 10, 10);
    record.psionic_threshold = 15;
    return tail;
}

SpecNode* MasterPsionicist(Record& record, SpecData* e, SpecNode* tail, RandomContext& random) {
    ClearEntries(e, 6);
    WriteText(record.class_name, kMasterPsionicistTitle);
    const auto category = static_cast<psionic_cat>(Roll(random, 1, 3, 0, 1, 0) - 1);
    DrawPsionicBatch(e, category);
    tail = AppendSpecs(e, 6, tail);
    DrawPsionicBatch(e, psionic_master);
    tail = AppendSpecs(e, 6, tail);
    record.psionic_points = Roll(random, 3, 4, 0, 10, 0);
    record.ppe = Roll(random, 4, 6, 0, 1, 0);
    record.psionic_threshold = 10;
    return tail;
}

SpecNode* DemonMystic(Record& record, SpecData* e, SpecNode* tail, RandomContext& random) {
    ClearEntries(e, 6);
    WriteText(record.class_name, kDemonMysticTitle);
    DrawUntil(
        [&] {
            for (int i = 0; i < 5; ++i)
                FindMagic(e[i]);
        },
        [&] { return Compare(e[0].text, e[1].text, e[2].text, e[3].text, e[4].text); });
    FindWeakness(e[5]);
    tail = AppendSpecs(e, 6, tail);
    record.ppe = Roll(random, 2, 4, 0, 10, 0);
    record.mdc += Roll(random, 2, 6, 0, 10, 0);
    record.psionic_threshold = 15;
    return tail;
}

SpecNode* PsionicMage(Record& record, SpecData* e, SpecNode* tail, RandomContext& random) {
    ClearEntries(e, 8);
    WriteText(record.class_name, kPsionicMageTitle);
    for (int c = 0; c < 4; ++c) {
        const auto category = static_cast<psionic_cat>(c);
        DrawDistinctPair(e[2 * c], e[2 * c + 1],
                         [category](SpecData& entry) { FindPsionic(category, entry); });
    }
    tail = AppendSpecs(e, 8, tail);
    for (int i = 0; i < 4; ++i)
        FindSpells(i, 2, e[i]);
    tail = AppendSpecs(e, 4, tail);
    record.psionic_points = Roll(random, 2, 4, 0, 10, 0);
    record.ppe = Roll(random, 2, 4, 0, 10, 0);
    record.psionic_threshold = 12;
    return tail;
}

// The predator's steps start a list of their own. Whether it returns or throws, this moves its
// notes behind our head node, releases its "Type" node and points the record at our head again, so
// every node it allocated stays reachable from `notes`.
struct AdoptPredatorNotes {
    Record& record;
    SpecNode* head;
    ~AdoptPredatorNotes() {
        SpecNode* predator_head = record.notes;
        if (predator_head == head) return;  // its head node was never allocated
        head->next = predator_head->next;
        record.notes = head;
        delete predator_head;
    }
};

SpecNode* MonstrousPredator(Record& record, SpecData* e, SpecNode* tail, RandomContext& random) {
    ClearEntries(e, 1);
    {
        AdoptPredatorNotes adopt{record, tail};
        tail = PredatorSteps(record, random);
    }
    WriteText(record.class_name, kPredatorTitle);
    record.ppe = Roll(random, 1, 6, 0, 10, 0);
    record.psionic_threshold = 15;
    return tail;
}

SpecNode* MasterSorcerer(Record& record, SpecData* e, SpecNode* tail, RandomContext& random) {
    ClearEntries(e, 9);
    WriteText(record.class_name, kMasterSorcererTitle);
    FindMagic(e[0]);
    tail = AppendSpecs(e, 1, tail);
    DrawSpells(e, 9, random);
    tail = AppendSpecs(e, 9, tail);
    record.ppe = Roll(random, 3, 6, 0, 10, 10);
    record.psionic_threshold = 15;
    return tail;
}

// Each class clears the scratch entries it uses (entry 0 among them, which the common tail fills),
// writes its title, draws its notes onto the list and sets its pools; it returns the list's new
// tail.
using ClassSteps = SpecNode* (*)(Record&, SpecData* entries, SpecNode* tail, RandomContext&);

// The steps of each class of the vocabulary, in its order.
constexpr ClassSteps kClassSteps[] = {
    DemonicCyborg, LeyLineWalker,     MasterPsionicist, DemonMystic,
    PsionicMage,   MonstrousPredator, MasterSorcerer,
};
static_assert(std::size(kClassSteps) == kMonsterClasses.size(),
              "one steps function for each class of vocabulary/monster_classes.h, in its order");

ClassSteps ClassForRoll(int roll) {
    return kClassSteps[ClassOfRoll(roll)];
}

// attributes[0] to attributes[5] of the common tail, then the 1d20 that picks attributes[6]'s
// roll.
constexpr Dice kAttributes[7] = {
    {3, 4, 4, 1, 0},   // 3d4+4
    {3, 6, 0, 1, 0},   // 3d6
    {4, 4, 10, 1, 0},  // 4d4+10
    {3, 6, 10, 1, 0},  // 3d6+10
    {2, 6, 8, 1, 0},   // 2d6+8
    {4, 4, 10, 1, 0},  // 4d4+10
    {1, 20, 0, 1, 0},  // 1 gives 2d6+12, else 1d4
};

// The call's first rolls: psionic points 2d6, mdc 1d6x10 and the class roll 1d20.
constexpr Dice kHeadRolls[3] = {{2, 6, 0, 1, 0}, {1, 6, 0, 10, 0}, {1, 20, 0, 1, 0}};

// Size by 1d20, with the mdc added for the three largest rows.
constexpr SizeRow kSizes[] = {
    {2, 5, 0, 1},   {6, 6, 0, 1},   {9, 7, 0, 1},   {12, 8, 0, 1},
    {14, 10, 0, 1}, {16, 12, 1, 1}, {18, 15, 2, 1}, {20, 20, 4, 1},
};

void CommonTail(Record& record, SpecData* e, SpecNode* tail, RandomContext& random) {
    WriteText(e[0].title, kSkillsTitle);
    e[0].text[0] = '\0';
    AppendSpecs(e, 1, tail);

    RollTable<kAttributes>(record.attributes, random);  // attributes[6] holds the 1d20
    record.attributes[6] =
        record.attributes[6] == 1 ? Roll(random, 2, 6, 12, 1, 0) : Roll(random, 1, 4, 0, 1, 0);
    record.attributes[7] = Speed();
    record.creature_score = Roll(random, 3, 4, 4, 1, 0);
    record.structure_points = 0;
    ApplySizeRow(record, SizeForRoll(kSizes, Roll(random, 1, 20, 0, 1, 0)), random);
    record.attacks = Roll(random, 1, 4, 1, 1, 0);

    HandOnBonuses(record);
}

}  // namespace

void MakeIntelligentMonster(Record& record) {
    [[maybe_unused]] const KeepLastError keep_last_error;
    SpecData entries[kScratchEntries];  // each class clears the entries it uses

    SpecNode* tail = StartNotes(record, kTypeNote);
    RandomContext random;  // after the head node: a failed head draws and seeds nothing
    int head_rolls[3];
    RollTable<kHeadRolls>(head_rolls, random);
    record.psionic_points = head_rolls[0];
    record.mdc = head_rolls[1];
    const ClassSteps class_steps = ClassForRoll(head_rolls[2]);

    tail = class_steps(record, entries, tail, random);
    CommonTail(record, entries, tail, random);
}
