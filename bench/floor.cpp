// The floors, each the steps of its generator call in the generator's order (generators/*.cpp)
// with only the items of bench/floor.h. Where the generator decides on a rolled number (extra
// dice, grade, class, size row, the 1d20 test), a fixed floor (one per benchmark case) takes the
// path of its case's seed and keeps the roll, its comment naming that path; a path floor
// (HumanPathFloor, PredatorPathFloor, MonsterPathFloor) branches on the roll as the generator
// does, for any state.
#include "bench/floor.h"

namespace bench_floor {
namespace {

// The head note's 272 bytes, as a compile-time constant: "Type", the generator title, zeros.
struct TypeNoteBytes {
    SpecData data{};
    template <std::size_t N>
    constexpr explicit TypeNoteBytes(const char (&title)[N]) {
        for (std::size_t i = 0; i < sizeof "Type"; ++i)
            data.title[i] = "Type"[i];
        for (std::size_t i = 0; i < N; ++i)
            data.text[i] = title[i];
    }
};

constexpr TypeNoteBytes kHumanType("The Varns Creator Simple Human");
constexpr TypeNoteBytes kPredatorType("The Varns Creator Random Predator");
constexpr TypeNoteBytes kMonsterType("The Varns Creator Random Intelligent Supernatural Demon");

// The path of the size roll: the row's size and its d6 added to mdc (times `multiplier`).
struct SizePath {
    int size;
    int mdc_dice;
    int multiplier;
};

// A path that the size roll decides: the row is looked up by the roll.
constexpr int kFromRoll = -1;
constexpr SizePath kSizeFromRoll{kFromRoll, 0, 1};

// The predator's size rows by its 1d10 (index 0 unused).
constexpr SizePath kPredatorSizes[11] = {
    {},         {5, 0, 1},  {6, 0, 1},  {7, 0, 1},  {10, 0, 1},  {12, 1, 1},
    {15, 2, 1}, {18, 3, 1}, {20, 4, 1}, {22, 6, 1}, {25, 1, 10},
};

// The monster's size rows by its 1d20 (index 0 unused).
constexpr SizePath kMonsterSizes[21] = {
    {},         {5, 0, 1},  {5, 0, 1},  {6, 0, 1},  {6, 0, 1},  {6, 0, 1},  {6, 0, 1},
    {7, 0, 1},  {7, 0, 1},  {7, 0, 1},  {8, 0, 1},  {8, 0, 1},  {8, 0, 1},  {10, 0, 1},
    {10, 0, 1}, {12, 1, 1}, {12, 1, 1}, {15, 2, 1}, {15, 2, 1}, {20, 4, 1}, {20, 4, 1},
};

// MakePredator's steps (generators/predator.cpp, PredatorSteps) on the caller's state; returns
// the list's tail, the "Notes" node.
template <SizePath kSize>
[[gnu::always_inline]] inline SpecNode* PredatorSteps(Record& record, ThreadState& random) {
    SpecData e[25];
    Clear(e, 2);
    int slots[2] = {0, 0};

    record.class_name[0] = '\0';
    record.attributes[0] = random.Roll<4>(2, 4, 1, 0);
    record.attributes[1] = random.Roll<6>(1, 6, 1, 0);
    record.attributes[2] = random.Roll<6>(1, 3, 1, 0);
    record.attributes[3] = random.Roll<6>(3, 12, 1, 0);
    record.attributes[4] = random.Roll<6>(2, 12, 1, 0);
    record.attributes[5] = random.Roll<4>(4, 12, 1, 0);
    record.attributes[6] = random.Roll<4>(2, 0, 1, 0);
    record.attributes[7] = Speed();
    record.structure_points = 0;
    record.mdc = random.Roll<4>(2, 0, 10, 0);
    record.creature_score = random.Roll<4>(3, 4, 1, 0);
    record.ppe = random.Roll<4>(1, 0, 10, 0);
    record.psionic_points = random.Roll<6>(2, 0, 1, 0);
    const int size_roll = random.Roll<10>(1, 0, 1, 0);
    if constexpr (kSize.size == kFromRoll) {
        const SizePath& row = kPredatorSizes[size_roll];
        record.size = row.size;
        record.mdc += random.Roll<6>(row.mdc_dice, 0, row.multiplier, 0);
        random.Settle();
    } else {
        Keep(size_roll);
        record.size = kSize.size;
        if constexpr (kSize.mdc_dice > 0)
            record.mdc += random.Roll<6>(kSize.mdc_dice, 0, kSize.multiplier, 0);
    }
    record.attacks = random.Roll<4>(1, 0, 1, 0);

    SpecNode* tail = Head(record, kPredatorType.data);

    FindDamage(e[0], slots[0]);
    FindDamage(e[1], slots[1]);
    for (int i = 0; i < 2; ++i) {  // tentacles, prehensile tail, clawed tail, horn: none
        Keep(Is(e[i].text, "1d6+1MD: 1d4+1 Tentacles for arms"));
        Keep(Is(e[i].text, "1d4MD: Tail- Prehensile"));
        Keep(Is(e[i].text, "2d6MD: Tail- Clawed"));
        Keep(Is(e[i].text, "3d4MD: Horn- Triceratop's crown"));
    }
    tail = Append(tail, e[0]);
    tail = Append(tail, e[1]);

    FindAbilities(e[0], slots[0]);
    FindAbilities(e[1], slots[1]);
    Keep(Is(e[0].text, "Great Hearing"));
    Keep(Is(e[1].text, "Great Hearing"));
    tail = Append(tail, e[0]);
    tail = Append(tail, e[1]);

    FindMagic(e[0]);
    FindMagic(e[1]);
    Keep(SameText(e[0], e[1]));
    tail = Append(tail, e[0]);
    tail = Append(tail, e[1]);

    FindFood(e[0]);
    FindOrientation(e[1]);
    tail = Append(tail, e[0]);
    tail = Append(tail, e[1]);

    FindWeakness(e[0]);
    tail = Append(tail, e[0]);

    Text(e[0].text,
         "See Varns: RPG for info on attributes, all non-normal attributes are detailed in the "
         "help file");
    Text(e[0].title, "Notes");
    tail = Append(tail, e[0]);

    record.bonuses[0] = random.Roll<4>(1, 0, 1, 0);  // no "Great Hearing"
    record.bonuses[1] = 1;

    Bonuses(record);
    return tail;
}

// The monster's path after its class: the 1d20 test and the size row.
struct TailPath {
    bool high_attribute;  // the 1d20 test showed 1
    SizePath size;
};

// Both decided by the rolls.
constexpr TailPath kTailFromRolls{false, kSizeFromRoll};

// MakeIntelligentMonster's common tail (generators/monster.cpp, CommonTail).
template <TailPath kPath>
[[gnu::always_inline]] inline void CommonTail(Record& record, SpecData* e, SpecNode* tail,
                                              ThreadState& random) {
    Text(e[0].title, "Skills");
    e[0].text[0] = '\0';
    Append(tail, e[0]);

    record.attributes[0] = random.Roll<4>(3, 4, 1, 0);
    record.attributes[1] = random.Roll<6>(3, 0, 1, 0);
    record.attributes[2] = random.Roll<4>(4, 10, 1, 0);
    record.attributes[3] = random.Roll<6>(3, 10, 1, 0);
    record.attributes[4] = random.Roll<6>(2, 8, 1, 0);
    record.attributes[5] = random.Roll<4>(4, 10, 1, 0);
    const int test = random.Roll<20>(1, 0, 1, 0);
    if constexpr (kPath.size.size == kFromRoll) {
        record.attributes[6] = test == 1 ? random.Roll<6>(2, 12, 1, 0) : random.Roll<4>(1, 0, 1, 0);
        random.Settle();
    } else if constexpr (kPath.high_attribute) {
        Keep(test);
        record.attributes[6] = random.Roll<6>(2, 12, 1, 0);
    } else {
        Keep(test);
        record.attributes[6] = random.Roll<4>(1, 0, 1, 0);
    }
    record.attributes[7] = Speed();
    record.creature_score = random.Roll<4>(3, 4, 1, 0);
    record.structure_points = 0;
    const int size_roll = random.Roll<20>(1, 0, 1, 0);
    if constexpr (kPath.size.size == kFromRoll) {
        const SizePath& row = kMonsterSizes[size_roll];
        record.size = row.size;
        record.mdc += random.Roll<6>(row.mdc_dice, 0, row.multiplier, 0);
        random.Settle();
    } else {
        Keep(size_roll);
        record.size = kPath.size.size;
        if constexpr (kPath.size.mdc_dice > 0)
            record.mdc += random.Roll<6>(kPath.size.mdc_dice, 0, kPath.size.multiplier, 0);
    }
    record.attacks = random.Roll<4>(1, 1, 1, 0);

    Bonuses(record);
}

// The monster's three rolls after its head node: 2d6, 1d6x10 and the class roll, returned.
[[gnu::always_inline]] inline int HeadRolls(Record& record, ThreadState& random) {
    record.psionic_points = random.Roll<6>(2, 0, 1, 0);
    record.mdc = random.Roll<6>(1, 0, 10, 0);
    return random.Roll<20>(1, 0, 1, 0);
}

// The human from its attributes on: the extra dice of `extra` (fixed paths) or of the attributes
// that reach 16 (kFromRolls), the pools and the grade roll's note.
enum class Grade { major, minor, none, from_roll };

template <Grade kGrade>
[[gnu::always_inline]] inline void HumanGrade(Record& record, SpecData& grade,
                                              ThreadState& random) {
    const int roll = random.Roll<100>(1, 0, 1, 0);
    Grade path = kGrade;
    if constexpr (kGrade == Grade::from_roll) {
        path = roll < 10 ? Grade::major : roll < 25 ? Grade::minor : Grade::none;
    } else {
        Keep(roll);
    }
    if (path == Grade::major) {
        Text(grade.text, "Major");
        record.psionic_points = random.Roll<6>(4, 0, 1, 0) + record.attributes[1];
        record.psionic_threshold = 12;
    } else if (path == Grade::minor) {
        Text(grade.text, "Minor");
        record.psionic_points = random.Roll<6>(2, 0, 1, 0) + record.attributes[1];
        record.psionic_threshold = 12;
    } else {
        Text(grade.text, "None");
    }
}

// The cyborg's steps for a path where no limb text takes an accessory (as with the null rules).
[[gnu::always_inline]] inline SpecNode* CyborgSteps(Record& record, SpecData* e, SpecNode* tail,
                                                    ThreadState& random) {
    Clear(e, 5);
    Text(record.class_name, "Demonic TW-Cyborg");
    FindBionicLimb(e[0]);
    FindBionicLimb(e[1]);
    for (int i = 0; i < 2; ++i) {
        Keep(Is(e[i].text, "Hand- 10MDC"));
        Keep(Is(e[i].text, "Hand and Arm- 50MDC"));
        Keep(Is(e[i].text, "Leg and Foot- 85MDC"));
    }
    tail = Append(tail, e[0]);
    tail = Append(tail, e[1]);

    FindBionicAccessory(e[0], limb_body);
    FindCyberneticAccessory(e[1]);
    FindCyberneticAccessory(e[2]);
    Keep(SameText(e[1], e[2]));
    for (int i = 0; i < 3; ++i)
        tail = Append(tail, e[i]);

    for (int i = 0; i < 3; ++i)
        FindSpells(i, random.Roll<4>(1, 0, 1, 0), e[i]);
    Text(e[3].text,
         "All Bionics and Cybernetics are powered by PPE batteries and last as long as the normal "
         "enhancements would");
    Text(e[3].title, "Note");
    Text(e[4].text, "The Demonic TW/Cyborg has none of the special TW Powers");
    Text(e[4].title, "Note");
    for (int i = 0; i < 5; ++i)
        tail = Append(tail, e[i]);

    record.ppe = random.Roll<6>(1, 0, 10, 0);
    record.psionic_threshold = 15;
    return tail;
}

[[gnu::always_inline]] inline SpecNode* LeyLineWalkerSteps(Record& record, SpecData* e,
                                                           SpecNode* tail, ThreadState& random) {
    Clear(e, 7);
    Text(record.class_name, "Monstrous Ley-Line Walker");
    for (int i = 0; i < 7; ++i)
        FindSpells(i, random.Roll<4>(1, 0, 1, 0), e[i]);
    for (int i = 0; i < 7; ++i)
        tail = Append(tail, e[i]);
    record.ppe = random.Roll<4>(2, 0, 10, 10);
    record.psionic_threshold = 15;
    return tail;
}

[[gnu::always_inline]] inline SpecNode* MasterPsionicistSteps(Record& record, SpecData* e,
                                                              SpecNode* tail, ThreadState& random) {
    Clear(e, 6);
    Text(record.class_name, "Supernatural Master Psionicist");
    const auto category = static_cast<psionic_cat>(random.Roll<3>(1, 0, 1, 0) - 1);
    for (int i = 0; i < 6; ++i)
        FindPsionic(category, e[i]);
    Keep(Compare(e[0].text, e[1].text, e[2].text, e[3].text, e[4].text, e[5].text));
    for (int i = 0; i < 6; ++i)
        tail = Append(tail, e[i]);
    for (int i = 0; i < 6; ++i)
        FindPsionic(psionic_master, e[i]);
    Keep(Compare(e[0].text, e[1].text, e[2].text, e[3].text, e[4].text, e[5].text));
    for (int i = 0; i < 6; ++i)
        tail = Append(tail, e[i]);
    record.psionic_points = random.Roll<4>(3, 0, 10, 0);
    record.ppe = random.Roll<6>(4, 0, 1, 0);
    record.psionic_threshold = 10;
    return tail;
}

[[gnu::always_inline]] inline SpecNode* DemonMysticSteps(Record& record, SpecData* e,
                                                         SpecNode* tail, ThreadState& random) {
    Clear(e, 6);
    Text(record.class_name, "Intelligent Demon Mystic");
    for (int i = 0; i < 5; ++i)
        FindMagic(e[i]);
    Keep(Compare(e[0].text, e[1].text, e[2].text, e[3].text, e[4].text));
    FindWeakness(e[5]);
    for (int i = 0; i < 6; ++i)
        tail = Append(tail, e[i]);
    record.ppe = random.Roll<4>(2, 0, 10, 0);
    record.mdc += random.Roll<6>(2, 0, 10, 0);
    record.psionic_threshold = 15;
    return tail;
}

[[gnu::always_inline]] inline SpecNode* PsionicMageSteps(Record& record, SpecData* e,
                                                         SpecNode* tail, ThreadState& random) {
    Clear(e, 8);
    Text(record.class_name, "Monstrous Intelligent Psionic Mage");
    for (int c = 0; c < 4; ++c) {
        FindPsionic(static_cast<psionic_cat>(c), e[2 * c]);
        FindPsionic(static_cast<psionic_cat>(c), e[2 * c + 1]);
        Keep(SameText(e[2 * c], e[2 * c + 1]));
    }
    for (int i = 0; i < 8; ++i)
        tail = Append(tail, e[i]);
    for (int i = 0; i < 4; ++i)
        FindSpells(i, 2, e[i]);
    for (int i = 0; i < 4; ++i)
        tail = Append(tail, e[i]);
    record.psionic_points = random.Roll<4>(2, 0, 10, 0);
    record.ppe = random.Roll<4>(2, 0, 10, 0);
    record.psionic_threshold = 12;
    return tail;
}

// The predator's list goes behind the monster's head and its own head node is released (design
// choice 1, docs/design.md).
template <SizePath kSize>
[[gnu::always_inline]] inline SpecNode* MonstrousPredatorSteps(Record& record, SpecData* e,
                                                               SpecNode* tail,
                                                               ThreadState& random) {
    Clear(e, 1);
    SpecNode* predator_tail = PredatorSteps<kSize>(record, random);
    SpecNode* predator_head = record.notes;
    tail->next = predator_head->next;
    record.notes = tail;
    delete predator_head;
    Text(record.class_name, "Intelligent Monstrous Predator");
    record.ppe = random.Roll<6>(1, 0, 10, 0);
    record.psionic_threshold = 15;
    return predator_tail;
}

[[gnu::always_inline]] inline SpecNode* MasterSorcererSteps(Record& record, SpecData* e,
                                                            SpecNode* tail, ThreadState& random) {
    Clear(e, 9);
    Text(record.class_name, "Monstrous Master Sorcerer");
    FindMagic(e[0]);
    tail = Append(tail, e[0]);
    for (int i = 0; i < 9; ++i)
        FindSpells(i, random.Roll<4>(1, 0, 1, 0), e[i]);
    for (int i = 0; i < 9; ++i)
        tail = Append(tail, e[i]);
    record.ppe = random.Roll<6>(3, 0, 10, 10);
    record.psionic_threshold = 15;
    return tail;
}

using ClassSteps = SpecNode* (*)(Record&, SpecData*, SpecNode*, ThreadState&);

// A monster call on one class's path: the head, the head rolls, the class and the tail.
template <ClassSteps kSteps, TailPath kPath>
[[gnu::always_inline]] inline void MonsterOnPath(Record& record) {
    SpecData e[25];
    SpecNode* tail = Head(record, kMonsterType.data);
    ThreadState random;
    Keep(HeadRolls(record, random));
    tail = kSteps(record, e, tail, random);
    CommonTail<kPath>(record, e, tail, random);
}

}  // namespace

// Seed 1: attributes[6] alone is 16 or more; the grade roll gives "Minor".
void HumanFloor(Record& record) {
    SpecData e[25];
    Clear(e, 1);
    ThreadState random;

    for (int& attribute : record.attributes)
        attribute = random.Roll<6>(3, 0, 1, 0);
    record.attributes[6] += random.Roll<6>(1, 0, 1, 0);
    record.vitality = random.Roll<6>(1, 0, 1, 0) + record.attributes[5];
    record.ppe = random.Roll<6>(2, 0, 1, 0);
    record.size = random.Roll<2>(1, 0, 1, 0) + 4;
    record.psionic_threshold = 15;

    SpecNode* head = Head(record, kHumanType.data);
    Text(e[0].title, "Psionics");
    HumanGrade<Grade::minor>(record, e[0], random);
    Append(head, e[0]);

    Bonuses(record);
}

// Seed 1: size roll 6, size 15 and 2d6 on mdc.
void PredatorFloor(Record& record) {
    ThreadState random;
    PredatorSteps<SizePath{15, 2, 1}>(record, random);
}

// Seed 9: no limb text takes an accessory; the test roll is not 1; size roll 8, size 7.
static void CyborgFloor(Record& record) {
    MonsterOnPath<CyborgSteps, TailPath{false, {7, 0, 1}}>(record);
}

// Seed 4: the test roll is not 1; size roll 7, size 7.
static void LeyLineWalkerFloor(Record& record) {
    MonsterOnPath<LeyLineWalkerSteps, TailPath{false, {7, 0, 1}}>(record);
}

// Seed 15: the test roll is not 1; size roll 13, size 10.
static void MasterPsionicistFloor(Record& record) {
    MonsterOnPath<MasterPsionicistSteps, TailPath{false, {10, 0, 1}}>(record);
}

// Seed 2: the test roll is not 1; size roll 20, size 20 and 4d6 on mdc.
static void DemonMysticFloor(Record& record) {
    MonsterOnPath<DemonMysticSteps, TailPath{false, {20, 4, 1}}>(record);
}

// Seed 1: the test roll is not 1; size roll 16, size 12 and 1d6 on mdc.
static void PsionicMageFloor(Record& record) {
    MonsterOnPath<PsionicMageSteps, TailPath{false, {12, 1, 1}}>(record);
}

// Seed 3: the predator's size roll 9 (size 22, 6d6 on mdc); the test roll is not 1; size roll
// 17, size 15 and 2d6 on mdc.
static void MonstrousPredatorFloor(Record& record) {
    MonsterOnPath<MonstrousPredatorSteps<SizePath{22, 6, 1}>, TailPath{false, {15, 2, 1}}>(record);
}

// Seed 5: the test roll is not 1; size roll 17, size 15 and 2d6 on mdc.
static void MasterSorcererFloor(Record& record) {
    MonsterOnPath<MasterSorcererSteps, TailPath{false, {15, 2, 1}}>(record);
}

// Each attribute of 16 or more takes its extra die; the grade as rolled.
void HumanPathFloor(Record& record) {
    SpecData e[25];
    Clear(e, 1);
    ThreadState random;

    for (int& attribute : record.attributes)
        attribute = random.Roll<6>(3, 0, 1, 0);
    for (int& attribute : record.attributes) {
        if (attribute >= 16) attribute += random.Roll<6>(1, 0, 1, 0);
    }
    random.Settle();
    record.vitality = random.Roll<6>(1, 0, 1, 0) + record.attributes[5];
    record.ppe = random.Roll<6>(2, 0, 1, 0);
    record.size = random.Roll<2>(1, 0, 1, 0) + 4;
    record.psionic_threshold = 15;

    SpecNode* head = Head(record, kHumanType.data);
    Text(e[0].title, "Psionics");
    HumanGrade<Grade::from_roll>(record, e[0], random);
    Append(head, e[0]);

    Bonuses(record);
}

namespace {

constexpr ClassFloor kClassFloors[] = {
    {"cyborg", CyborgFloor},
    {"ley_line_walker", LeyLineWalkerFloor},
    {"master_psionicist", MasterPsionicistFloor},
    {"demon_mystic", DemonMysticFloor},
    {"psionic_mage", PsionicMageFloor},
    {"predator", MonstrousPredatorFloor},
    {"master_sorcerer", MasterSorcererFloor},
};

}  // namespace

std::span<const ClassFloor> ClassFloors() {
    return kClassFloors;
}

void (*FloorOfClass(std::string_view key))(Record&) {
    for (const ClassFloor& row : kClassFloors) {
        if (row.key == key) return row.floor;
    }
    return nullptr;
}

// The size row as rolled; with the null rules no damage text or ability raises anything.
void PredatorPathFloor(Record& record) {
    ThreadState random;
    PredatorSteps<kSizeFromRoll>(record, random);
}

// The class, the 1d20 test and the size rows as rolled (no limb text takes an accessory).
void MonsterPathFloor(Record& record) {
    SpecData e[25];
    SpecNode* tail = Head(record, kMonsterType.data);
    ThreadState random;
    switch (HeadRolls(record, random)) {
        case 1:
        case 2:
            tail = CyborgSteps(record, e, tail, random);
            break;
        case 3:
        case 4:
            tail = LeyLineWalkerSteps(record, e, tail, random);
            break;
        case 5:
        case 6:
        case 7:
            tail = MasterPsionicistSteps(record, e, tail, random);
            break;
        case 8:
        case 9:
        case 10:
            tail = DemonMysticSteps(record, e, tail, random);
            break;
        case 11:
        case 12:
        case 13:
        case 14:
            tail = PsionicMageSteps(record, e, tail, random);
            break;
        case 15:
        case 16:
        case 17:
            tail = MonstrousPredatorSteps<kSizeFromRoll>(record, e, tail, random);
            break;
        default:
            tail = MasterSorcererSteps(record, e, tail, random);
            break;
    }
    CommonTail<kTailFromRolls>(record, e, tail, random);
}

}  // namespace bench_floor
