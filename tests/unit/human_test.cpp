// MakeHumanRCC against the rules double.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/rules_double.h"
#include "tests/unit/harness.h"

namespace {

using unit::Expected;
using unit::HumanAt;

struct HumanCase {
    const char* name;
    std::function<bool(const Expected&)> wanted;  // picks the seed
};

// Printed by name, not by its bytes (pointers that differ from run to run, in the listed name).
void PrintTo(const HumanCase& c, std::ostream* out) {
    *out << c.name;
}

class HumanCases : public ::testing::TestWithParam<HumanCase> {};

// Every call: fields, host-owned bytes, the two notes, the single AttributeBonuses call last
// and 29 numbers plus the extra dice and the grade's dice.
TEST_P(HumanCases, MatchesTheModel) {
    const HumanCase& c = GetParam();
    const std::uint32_t seed =
        unit::FindSeed([&c](std::uint32_t s) { return c.wanted(HumanAt(s)); });
    ASSERT_NE(seed, 0u);
    rules_double::Reset();
    EXPECT_EQ(unit::CheckHuman(seed).notes, 2u);
}

bool Raw(const Expected& x, int value) {
    for (const int raw : x.raw_attributes) {
        if (raw == value) return true;
    }
    return false;
}

INSTANTIATE_TEST_SUITE_P(
    Human, HumanCases,
    ::testing::Values(
        HumanCase{"Grade1Major", [](const Expected& x) { return x.grade_roll == 1; }},
        HumanCase{"Grade9Major", [](const Expected& x) { return x.grade_roll == 9; }},
        HumanCase{"Grade10Minor", [](const Expected& x) { return x.grade_roll == 10; }},
        HumanCase{"Grade24Minor", [](const Expected& x) { return x.grade_roll == 24; }},
        HumanCase{"Grade25None", [](const Expected& x) { return x.grade_roll == 25; }},
        HumanCase{"Grade100None", [](const Expected& x) { return x.grade_roll == 100; }},
        // A 16 gets the extra die and a 15 does not; an 18 gets one die only.
        HumanCase{"Raw16And15", [](const Expected& x) { return Raw(x, 16) && Raw(x, 15); }},
        HumanCase{"Raw18", [](const Expected& x) { return Raw(x, 18); }},
        // Vitality takes attributes[5] after its extra die; the Major points attributes[1].
        HumanCase{"ExtraDieOnVitalityAndPoints",
                  [](const Expected& x) {
                      return x.raw_attributes[5] >= 16 && x.raw_attributes[1] >= 16 &&
                             x.grade_roll < 10;
                  }},
        HumanCase{"ThreeExtraDice",
                  [](const Expected& x) {
                      int high = 0;
                      for (const int raw : x.raw_attributes)
                          high += raw >= 16 ? 1 : 0;
                      return high == 3;
                  }}),
    [](const ::testing::TestParamInfo<HumanCase>& param) { return std::string(param.param.name); });

}  // namespace
