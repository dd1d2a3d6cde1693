// MakePredator against the rules double: redraws, text tests, size rows.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/rules_double.h"
#include "tests/unit/harness.h"

namespace {

using rules_double::Answer;
using rules_double::Op;
using unit::PredatorPlan;

constexpr char kTentacles[] = "1d6+1MD: 1d4+1 Tentacles for arms";
constexpr char kPrehensile[] = "1d4MD: Tail- Prehensile";
constexpr char kClawed[] = "2d6MD: Tail- Clawed";
constexpr char kHorn[] = "3d4MD: Horn- Triceratop's crown";

Answer A(std::string title, std::string text, int slot = 0) {
    return Answer{std::move(title), std::move(text), slot, std::nullopt};
}

// An answer that sets all 272 bytes: a pattern with the strings and their NULs over it.
Answer Raw(const std::string& title, const std::string& text, int slot, int salt) {
    SpecData data;
    auto* bytes = reinterpret_cast<unsigned char*>(&data);
    for (std::size_t i = 0; i < sizeof data; ++i) {
        bytes[i] = static_cast<unsigned char>(0x40u + i * 3u + static_cast<unsigned>(salt));
    }
    std::memcpy(data.title, title.c_str(), title.size() + 1);
    std::memcpy(data.text, text.c_str(), text.size() + 1);
    Answer answer = A(title, text, slot);
    answer.raw = data;
    return answer;
}

struct PredatorCase {
    const char* name;
    std::uint32_t seed;
    std::vector<Answer> damage;  // pushed in order; the last pair is the one that must stand
    std::vector<Answer> abilities;
    std::vector<Answer> magic;
    std::vector<Answer> weakness;
};

// Printed by name, not by its bytes (the vectors' heap pointers differ from run to run, and so
// would the test's listed name).
void PrintTo(const PredatorCase& c, std::ostream* out) {
    *out << c.name;
}

class PredatorCases : public ::testing::TestWithParam<PredatorCase> {};

// Fields, host-owned bytes, the eleven notes, the calls and the draws for scripted answers.
TEST_P(PredatorCases, MatchesTheModel) {
    const PredatorCase& c = GetParam();
    rules_double::Reset();
    PredatorPlan plan;
    auto script = [](Op op, const std::vector<Answer>& answers, int& draws, std::string* texts) {
        for (const Answer& answer : answers)
            rules_double::Push(op, answer);
        if (answers.empty()) return;
        draws = static_cast<int>(answers.size()) / 2;
        if (texts != nullptr) {
            texts[0] = answers[answers.size() - 2].text;
            texts[1] = answers[answers.size() - 1].text;
        }
    };
    script(Op::FindDamage, c.damage, plan.damage_draws, plan.damage);
    script(Op::FindAbilities, c.abilities, plan.ability_draws, plan.abilities);
    script(Op::FindMagic, c.magic, plan.magic_draws, nullptr);
    for (const Answer& answer : c.weakness)
        rules_double::Push(Op::FindWeakness, answer);
    plan.speed = 23;
    EXPECT_EQ(unit::CheckPredator(c.seed, plan).notes, 11u);
}

INSTANTIATE_TEST_SUITE_P(
    Predator, PredatorCases,
    ::testing::Values(
        PredatorCase{"DefaultAnswers", 1, {}, {}, {}, {}},
        // Equal slots are drawn again as a pair, whatever the texts; equal texts with
        // different slots stand.
        PredatorCase{"EqualDamageSlotsRedrawn",
                     2,
                     {A("D", "Bite", 3), A("D", "Claw", 3), A("D", "Bite", 1), A("D", "Kick", 2)},
                     {},
                     {},
                     {}},
        PredatorCase{
            "EqualAbilitySlotsRedrawnTwice",
            3,
            {},
            {A("A", "Great Hearing", 5), A("A", "Night Vision", 5), A("A", "Great Hearing", 5),
             A("A", "Keen Smell", 5), A("A", "Great Hearing", 1), A("A", "Keen Smell", 0)},
            {},
            {}},
        PredatorCase{"TwoClawedTailsWithDifferentSlots",
                     4,
                     {A("Tail", kClawed, 1), A("Tail", kClawed, 2)},
                     {},
                     {},
                     {}},
        PredatorCase{"TentaclesAndPrehensileTail",
                     5,
                     {A("T", kTentacles, 1), A("T", kPrehensile, 2)},
                     {},
                     {},
                     {}},
        PredatorCase{"PrehensileAndClawedTails",
                     6,
                     {A("T", kPrehensile, 1), A("T", kClawed, 2)},
                     {},
                     {},
                     {}},
        PredatorCase{"TwoTentacles", 7, {A("T", kTentacles, 1), A("T", kTentacles, 2)}, {}, {}, {}},
        // A horn draws 3d6 at once, entry 0's before entry 1's and before the bonus die.
        PredatorCase{"HornOnEntryOne", 8, {A("T", "Bite", 1), A("H", kHorn, 2)}, {}, {}, {}},
        PredatorCase{"TwoHorns", 9, {A("H", kHorn, 1), A("H", kHorn, 2)}, {}, {}, {}},
        PredatorCase{"HornAndTentacles", 10, {A("H", kHorn, 1), A("T", kTentacles, 2)}, {}, {}, {}},
        // Near misses change nothing: prefix, longer, case, spacing.
        PredatorCase{"NearMissPrefixAndLonger",
                     11,
                     {A("T", "1d4MD: Tail- Prehensil", 1), A("T", "2d6MD: Tail- Clawed ", 2)},
                     {A("A", "Great Hearin", 1), A("A", "Great Hearing!", 2)},
                     {},
                     {}},
        PredatorCase{"NearMissCase",
                     12,
                     {A("T", "3d4MD: Horn- triceratop's crown", 1),
                      A("T", "1d6+1md: 1d4+1 tentacles for arms", 2)},
                     {A("A", "great hearing", 1), A("A", "GREAT HEARING", 2)},
                     {},
                     {}},
        PredatorCase{
            "NearMissSpacing",
            13,
            {A("T", "1d6+1MD: 1d4+1  Tentacles for arms", 1), A("T", " 2d6MD: Tail- Clawed", 2)},
            {A("A", "Great  Hearing", 1), A("A", "GreatHearing", 2)},
            {},
            {}},
        PredatorCase{"NearMissLongerHornAndTail",
                     14,
                     {A("T", "3d4MD: Horn- Triceratop's crowns", 1),
                      A("T", "1d4MD: Tail- Prehensile tail", 2)},
                     {},
                     {},
                     {}},
        // "Great Hearing" counted on either entry.
        PredatorCase{"GreatHearingOnEntryZero",
                     15,
                     {},
                     {A("A", "Great Hearing", 1), A("A", "Keen Smell", 2)},
                     {},
                     {}},
        PredatorCase{"GreatHearingOnEntryOne",
                     16,
                     {},
                     {A("A", "Keen Smell", 1), A("A", "Great Hearing", 2)},
                     {},
                     {}},
        PredatorCase{"GreatHearingTwice",
                     17,
                     {},
                     {A("A", "Great Hearing", 1), A("A", "Great Hearing", 2)},
                     {},
                     {}},
        // Magic pairs: equal texts redrawn even with different titles; equal titles stand.
        PredatorCase{"MagicEqualTextsRedrawn",
                     18,
                     {},
                     {},
                     {A("Fire", "Flame Lance", 0), A("Ice", "Flame Lance", 0), A("M", "Frost", 0),
                      A("M", "Flame Lance", 0)},
                     {}},
        // Every note carries all 272 bytes of its entry; the "Notes" note is written over the
        // weakness, whose bytes behind the NULs stay.
        PredatorCase{"AllBytesCopied",
                     19,
                     {Raw("Tail", kClawed, 1, 1), Raw("Horn", kHorn, 2, 2)},
                     {Raw("A", "Great Hearing", 1, 3), Raw("B", "Sight", 2, 4)},
                     {Raw("M", "One", 0, 5), Raw("M", "Two", 0, 6)},
                     {Raw("Weak", "Silver", 0, 7)}}),
    [](const ::testing::TestParamInfo<PredatorCase>& param) {
        return std::string(param.param.name);
    });

// Every size row at its boundary: the row's size and its mdc roll, drawn at once.
class PredatorSizes : public ::testing::TestWithParam<int> {};

TEST_P(PredatorSizes, RowSetsSizeAndMdc) {
    const int row = GetParam();
    const std::uint32_t seed =
        unit::FindSeed([row](std::uint32_t s) { return unit::PredatorAt(s).size_roll == row; });
    ASSERT_NE(seed, 0u);
    rules_double::Reset();
    EXPECT_EQ(unit::CheckPredator(seed).notes, 11u);
}

INSTANTIATE_TEST_SUITE_P(Predator, PredatorSizes, ::testing::Range(1, 11));

}  // namespace
