// MakeIntelligentMonster against the rules double: the class and size tables, each class's
// draws, redraws and text tests, and the predator class.
#include <gtest/gtest.h>
#include <varnsgen/varnsgen.h>

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "tests/support/rules_double.h"
#include "tests/support/test_alloc.h"
#include "tests/unit/harness.h"
#include "vocabulary/monster_classes.h"

namespace {

using rules_double::Answer;
using rules_double::Op;
using unit::Expected;
using unit::MonsterAt;
using unit::MonsterPlan;

Answer A(std::string title, std::string text, int slot = 0) {
    return Answer{std::move(title), std::move(text), slot, std::nullopt};
}

// The first seed whose model run satisfies `wanted`, under `plan`.
std::uint32_t SeedWhere(const std::function<bool(const Expected&)>& wanted,
                        const MonsterPlan& plan = {}) {
    return unit::FindSeed([&](std::uint32_t s) { return wanted(MonsterAt(s, plan)); });
}

std::uint32_t SeedForClass(int roll, const MonsterPlan& plan = {}) {
    return SeedWhere([roll](const Expected& x) { return x.class_roll == roll; }, plan);
}

void Limbs(MonsterPlan& plan, const char* first, const char* second) {
    rules_double::Push(Op::FindBionicLimb, "Limb", first);
    rules_double::Push(Op::FindBionicLimb, "Limb", second);
    plan.limbs[0] = first;
    plan.limbs[1] = second;
}

// --- The class table -------------------------------------------------------------------------

// A class roll, and the vocabulary's class it picks.
struct ClassCase {
    int roll;
    std::size_t index;
};

// The cases print by their roll, not by their bytes.
void PrintTo(const ClassCase& c, std::ostream* out) {
    *out << "roll " << c.roll;
}

// The first and the last roll of every class.
std::vector<ClassCase> ClassCases() {
    std::vector<ClassCase> cases;
    for (std::size_t i = 0; i < vocabulary::kMonsterClasses.size(); ++i) {
        cases.push_back({vocabulary::FirstRoll(i), i});
        if (vocabulary::kMonsterClasses[i].last_roll != cases.back().roll)
            cases.push_back({vocabulary::kMonsterClasses[i].last_roll, i});
    }
    return cases;
}

class MonsterClasses : public ::testing::TestWithParam<ClassCase> {};

// Each class's first and last roll: its title, its note count, and the whole call against the
// model.
TEST_P(MonsterClasses, RollPicksTheClass) {
    const vocabulary::MonsterClass& row = vocabulary::kMonsterClasses[GetParam().index];
    ASSERT_NE(unit::FindClassModel(row.title), nullptr) << "no reference model for " << row.title;
    const std::uint32_t seed = SeedForClass(GetParam().roll);
    ASSERT_NE(seed, 0u);
    rules_double::Reset();
    // Limbs that both take an accessory (unused by the other classes).
    MonsterPlan plan;
    Limbs(plan, "Hand- 10MDC", "Leg and Foot- 85MDC");
    const unit::Outcome outcome = unit::CheckMonster(seed, plan);
    EXPECT_EQ(outcome.class_name, row.title);
    EXPECT_EQ(outcome.notes, static_cast<std::size_t>(row.notes));
}

INSTANTIATE_TEST_SUITE_P(Monster, MonsterClasses, ::testing::ValuesIn(ClassCases()),
                         [](const ::testing::TestParamInfo<ClassCase>& param) {
                             return "Roll" + std::to_string(param.param.roll);
                         });

// --- The size table and the attributes[6] test ------------------------------------------------

struct SizeRow {
    int roll;
    int size;
};

class MonsterSizes : public ::testing::TestWithParam<SizeRow> {};

TEST_P(MonsterSizes, RollSetsSizeAndMdc) {
    const SizeRow& row = GetParam();
    for (const int class_roll : {3, 16}) {  // a ley-line walker, and the predator class
        const std::uint32_t seed = SeedWhere([&](const Expected& x) {
            return x.class_roll == class_roll && x.size_roll == row.roll;
        });
        ASSERT_NE(seed, 0u);
        rules_double::Reset();
        EXPECT_EQ(unit::CheckMonster(seed).size, row.size) << "class roll " << class_roll;
    }
}

INSTANTIATE_TEST_SUITE_P(Monster, MonsterSizes,
                         ::testing::Values(SizeRow{1, 5}, SizeRow{2, 5}, SizeRow{3, 6},
                                           SizeRow{6, 6}, SizeRow{7, 7}, SizeRow{9, 7},
                                           SizeRow{10, 8}, SizeRow{12, 8}, SizeRow{13, 10},
                                           SizeRow{14, 10}, SizeRow{15, 12}, SizeRow{16, 12},
                                           SizeRow{17, 15}, SizeRow{18, 15}, SizeRow{19, 20},
                                           SizeRow{20, 20}),
                         [](const ::testing::TestParamInfo<SizeRow>& param) {
                             return "Roll" + std::to_string(param.param.roll);
                         });

TEST(MonsterStrength, OneOnTheTestGivesTwoDiceMore) {
    for (const int test : {1, 2, 20}) {
        const std::uint32_t seed = SeedWhere(
            [test](const Expected& x) { return x.class_roll == 20 && x.strength_test == test; });
        ASSERT_NE(seed, 0u);
        rules_double::Reset();
        const int value = unit::CheckMonster(seed).attributes6;
        if (test == 1) {
            EXPECT_TRUE(value >= 14 && value <= 24) << value;
        } else {
            EXPECT_TRUE(value >= 1 && value <= 4) << value;
        }
    }
}

// --- Scripted answers, class by class ---------------------------------------------------------

struct ScriptedCase {
    const char* name;
    int class_roll;
    std::function<void(MonsterPlan&)> script;  // queues answers and says what must follow
    std::size_t notes;
};

void PrintTo(const ScriptedCase& c, std::ostream* out) {
    *out << c.name;
}

class MonsterScripted : public ::testing::TestWithParam<ScriptedCase> {};

TEST_P(MonsterScripted, MatchesTheModel) {
    const ScriptedCase& c = GetParam();
    rules_double::Reset();
    MonsterPlan plan;
    c.script(plan);
    plan.speed = 31;
    const std::uint32_t seed = SeedForClass(c.class_roll, plan);
    ASSERT_NE(seed, 0u);
    EXPECT_EQ(unit::CheckMonster(seed, plan).notes, c.notes);
}

void PushAll(Op op, const std::vector<Answer>& answers) {
    for (const Answer& answer : answers)
        rules_double::Push(op, answer);
}

INSTANTIATE_TEST_SUITE_P(
    Monster, MonsterScripted,
    ::testing::Values(
        // Limb texts pick the accessory's limb value; any other text gets no accessory and no
        // accessory note.
        ScriptedCase{"HandAndArm", 1,
                     [](MonsterPlan& p) { Limbs(p, "Hand- 10MDC", "Hand and Arm- 50MDC"); }, 14},
        ScriptedCase{"EqualLegsBothFitted", 2,
                     [](MonsterPlan& p) { Limbs(p, "Leg and Foot- 85MDC", "Leg and Foot- 85MDC"); },
                     14},
        ScriptedCase{"OnlySecondLimbFitted", 1,
                     [](MonsterPlan& p) { Limbs(p, "Leg- 60MDC", "Hand- 10MDC"); }, 13},
        ScriptedCase{"OnlyFirstLimbFitted", 1,
                     [](MonsterPlan& p) { Limbs(p, "Hand and Arm- 50MDC", "Hand- 10MD"); }, 13},
        ScriptedCase{"NearMissLimbsPrefixAndCase", 1,
                     [](MonsterPlan& p) { Limbs(p, "Hand- 10MD", "hand- 10MDC"); }, 12},
        ScriptedCase{"NearMissLimbsSpacingAndLonger", 2,
                     [](MonsterPlan& p) { Limbs(p, "Hand-  10MDC", "Leg and Foot- 85MDC "); }, 12},
        // Cybernetic pairs: equal texts redrawn whole, titles ignored; the value-4 accessory
        // is never drawn again, even when a cybernetic accessory has its text.
        ScriptedCase{"CyberneticEqualTextsRedrawn", 1,
                     [](MonsterPlan& p) {
                         Limbs(p, "Hand- 10MDC", "Hand and Arm- 50MDC");
                         PushAll(Op::FindCyberneticAccessory,
                                 {A("Eye", "Visor"), A("Ear", "Visor"), A("C", "Visor"),
                                  A("C", "Visor"), A("C", "Jack"), A("C", "Visor")});
                         p.cyber_draws = 3;
                     },
                     14},
        ScriptedCase{"AccessoryTextEqualsCybernetic", 2,
                     [](MonsterPlan& p) {
                         Limbs(p, "Hand and Arm- 50MDC", "Hand- 10MDC");
                         PushAll(Op::FindBionicAccessory,
                                 {A("Arm", "Blade"), A("Hand", "Jack"), A("Acc", "Jack")});
                         PushAll(Op::FindCyberneticAccessory, {A("C", "Jack"), A("C", "Visor")});
                         p.cyber_draws = 1;
                     },
                     14},
        // Psionicist batches that Compare rejects are drawn again whole, same category; the
        // second batch is category 3.
        ScriptedCase{"PsionicistFirstBatchRejected", 5,
                     [](MonsterPlan& p) {
                         rules_double::ThisScript().compare_results = {false, true, true};
                         p.batch_draws[0] = 2;
                     },
                     14},
        ScriptedCase{"PsionicistSecondBatchRejectedTwice", 7,
                     [](MonsterPlan& p) {
                         rules_double::ThisScript().compare_results = {true, false, false, true};
                         p.batch_draws[1] = 3;
                     },
                     14},
        // The demon mystic's batch of five, then one weakness that nothing tests.
        ScriptedCase{"MysticBatchRejectedTwice", 9,
                     [](MonsterPlan& p) {
                         rules_double::ThisScript().compare_results = {false, false, true};
                         p.mystic_draws = 3;
                     },
                     8},
        // Psionic mage pairs: equal texts redrawn; equal texts in different pairs stand.
        ScriptedCase{"MagePairs", 12,
                     [](MonsterPlan& p) {
                         PushAll(Op::FindPsionic,
                                 {A("P", "Same"), A("Q", "Same"), A("P", "Mind"), A("P", "Body"),
                                  A("P", "Mind"), A("P", "Body"), A("X", "S"), A("X", "S"),
                                  A("Y", "S"), A("Z", "S"), A("P", "Mind"), A("P", "Heal"),
                                  A("P", "Mind"), A("P", "Body")});
                         p.mage_draws[0] = 2;
                         p.mage_draws[2] = 3;
                     },
                     14},
        // The sorcerer's magic note comes before the nine spells that overwrite its entry.
        ScriptedCase{"SorcererMagicFirst", 19,
                     [](MonsterPlan& p) {
                         PushAll(Op::FindMagic, {A("Magic", "Ward")});
                         PushAll(Op::FindSpells, {A("Spell", "Ward")});
                         (void)p;
                     },
                     12},
        // The predator class with answers that raise the predator's fields.
        ScriptedCase{"PredatorWithHornAndTail", 16,
                     [](MonsterPlan& p) {
                         PushAll(Op::FindDamage, {A("H", "3d4MD: Horn- Triceratop's crown", 1),
                                                  A("T", "2d6MD: Tail- Clawed", 2)});
                         PushAll(Op::FindAbilities,
                                 {A("A", "Great Hearing", 1), A("A", "Great Hearing", 2)});
                         p.predator.damage[0] = "3d4MD: Horn- Triceratop's crown";
                         p.predator.damage[1] = "2d6MD: Tail- Clawed";
                         p.predator.abilities[0] = p.predator.abilities[1] = "Great Hearing";
                         p.predator.speed = 23;
                     },
                     12}),
    [](const ::testing::TestParamInfo<ScriptedCase>& param) {
        return std::string(param.param.name);
    });

// --- The predator class's list ----------------------------------------------------------------

// Our "Type" note, the predator's ten notes behind its own "Type", then "Skills"; the
// predator's "Type" node is released and nothing else; the record shows nothing of its list.
TEST(MonsterPredatorClass, AdoptsThePredatorsNotesAndReleasesItsHead) {
    rules_double::Reset();
    const MonsterPlan plan;
    const std::uint32_t seed = SeedForClass(15);
    ASSERT_NE(seed, 0u);
    unit::HostRun run;
    unit::Lcg rng(seed);
    Expected x;
    ModelMonster(rng, run.expected(), x, plan);
    unit::QueueSpeeds(x, plan);
    int allocated = 0;
    int released = 0;
    {
        test_alloc::Armed armed(0, sizeof(SpecNode));
        run.Run(MakeIntelligentMonster, seed);
        allocated = test_alloc::Count();
        released = test_alloc::Released();
    }
    run.Check(x, unit::MonsterDraws(x));
    EXPECT_EQ(allocated, 13);  // our head, the predator's eleven, "Skills"
    EXPECT_EQ(released, 1);    // the predator's "Type"
    const std::vector<SpecNode*> notes = run.notes();
    ASSERT_EQ(notes.size(), 12u);
    EXPECT_STREQ(notes[0]->data.text, "The Varns Creator Random Intelligent Supernatural Demon");
    EXPECT_STREQ(notes[1]->data.text, "FindDamage #1");
    EXPECT_STREQ(notes[10]->data.title, "Notes");
    EXPECT_STREQ(notes[11]->data.title, "Skills");
    EXPECT_STREQ(notes[11]->data.text, "");
    EXPECT_EQ(rules_double::CallsOf(Op::AttributeBonuses).size(), 2u);
}

}  // namespace
