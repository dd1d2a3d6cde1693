// A rules library that never yields an acceptable pair or set: every redraw loop stops after
// 1,000 draws and keeps the last one, and the call goes on as usual.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/rules_double.h"
#include "tests/unit/harness.h"

namespace {

using rules_double::Answer;
using rules_double::Op;
using unit::MonsterPlan;
using unit::PredatorPlan;

// How the chosen operation is kept from passing: its answers share one slot, share one text, or
// the compare call says no.
enum class Jam { kSlot, kText, kCompare };

// One jammed loop per case. The plan sets 1,000 for each loop that uses op and leaves the other
// counts at 1, so a jam that spread to another loop would fail the check.
struct BoundCase {
    const char* name;
    int class_roll;  // 0: MakePredator
    Op op;           // the operation whose answers never pass
    Jam jam;
    std::function<void(PredatorPlan&, MonsterPlan&)> plan;  // 1,000 draws where they are due
};

// Printed by name, not by its bytes (pointers that differ from run to run, in the listed name).
void PrintTo(const BoundCase& c, std::ostream* out) {
    *out << c.name;
}

class RedrawBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(RedrawBound, StopsAfterAThousandDrawsKeepingTheLast) {
    const BoundCase& c = GetParam();
    rules_double::Reset();
    // The fallback begins with the usual answer and changes one field for c.op alone, which lets
    // the other operations pass on their first draw.
    rules_double::ThisScript().fallback = [c](Op op, const rules_double::Call&) {
        Answer answer = rules_double::DefaultAnswer(op, rules_double::CountOf(op));
        // Both halves of a pair now carry slot 7, so no redraw can bring two different slots.
        if (op == c.op && c.jam == Jam::kSlot) answer.slot = 7;
        if (op == c.op && c.jam == Jam::kText) answer.text = "Always the same";
        return answer;
    };
    if (c.jam == Jam::kCompare) {
        rules_double::ThisScript().compare_fallback = [](Op, const std::vector<const char*>&) {
            return false;
        };
    }
    PredatorPlan predator;
    MonsterPlan monster;
    c.plan(predator, monster);
    // A 1d20 never gives 0, so 0 is free to mark the direct predator call. Its seed can be fixed
    // because the plan holds whatever is rolled.
    if (c.class_roll == 0) {
        unit::CheckPredator(11, predator);
    } else {
        // The class roll comes before anything the plan affects, so the search depends on the seed
        // alone. It wants the exact roll, such as 13, not just the same class.
        const std::uint32_t seed = unit::FindSeed([&](std::uint32_t s) {
            return unit::MonsterAt(s, monster).class_roll == c.class_roll;
        });
        // Seed 0 counts as a failed search, and the assertion ends the test before a wrong class
        // is checked.
        ASSERT_NE(seed, 0u);
        unit::CheckMonster(seed, monster);
    }
}

// The rolls 1, 6, 8, 13 and 17 fall in class rows 0, 2, 3, 4 and 5 of ClassOfRoll.
INSTANTIATE_TEST_SUITE_P(
    Bound, RedrawBound,
    ::testing::Values(BoundCase{"PredatorDamageSlots", 0, Op::FindDamage, Jam::kSlot,
                                [](PredatorPlan& p, MonsterPlan&) { p.damage_draws = 1000; }},
                      BoundCase{"PredatorAbilitySlots", 0, Op::FindAbilities, Jam::kSlot,
                                [](PredatorPlan& p, MonsterPlan&) { p.ability_draws = 1000; }},
                      BoundCase{"PredatorMagicTexts", 0, Op::FindMagic, Jam::kText,
                                [](PredatorPlan& p, MonsterPlan&) { p.magic_draws = 1000; }},
                      BoundCase{"CyborgCyberneticTexts", 1, Op::FindCyberneticAccessory, Jam::kText,
                                [](PredatorPlan&, MonsterPlan& m) { m.cyber_draws = 1000; }},
                      BoundCase{"PsionicistBatches", 6, Op::FindPsionic, Jam::kCompare,
                                [](PredatorPlan&, MonsterPlan& m) {
                                    // Both batches end in the same compare, so both run to the
                                    // bound: 2 x 1,000 x 6 = 12,000 FindPsionic calls.
                                    m.batch_draws[0] = m.batch_draws[1] = 1000;
                                }},
                      BoundCase{"MysticBatch", 8, Op::FindMagic, Jam::kCompare,
                                [](PredatorPlan&, MonsterPlan& m) { m.mystic_draws = 1000; }},
                      BoundCase{"MagePairs", 13, Op::FindPsionic, Jam::kText,
                                [](PredatorPlan&, MonsterPlan& m) {
                                    // All four categories draw through FindPsionic, so each pair
                                    // loop jams in turn, 8,000 calls in total.
                                    for (int& draws : m.mage_draws)
                                        draws = 1000;
                                }},
                      BoundCase{
                          "PredatorClassDamageSlots", 17, Op::FindDamage, Jam::kSlot,
                          [](PredatorPlan&, MonsterPlan& m) { m.predator.damage_draws = 1000; }}),
    [](const ::testing::TestParamInfo<BoundCase>& param) { return std::string(param.param.name); });

}  // namespace
