// A hostile rules library: answers that never let a redraw pass, and entries with no NUL in
// either field.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugin/random.h"
#include "tests/faults/fault_support.h"
#include "tests/support/rules_double.h"

namespace {

using faults::Generator;
using rules_double::Op;

constexpr int kDraws = 1000;  // the redraw bound: draws of a pair or set before the last stands

using faults::Case;
using faults::kCases;

// Each case's notes, this test's own count: with limbs that take no accessory, the cyborg has 12
// notes instead of 14.
const std::map<std::string, std::size_t> kNotes = {
    {"human", 2},
    {"predator", 11},
    {"monster_cyborg", 12},
    {"monster_ley_line_walker", 9},
    {"monster_master_psionicist", 14},
    {"monster_demon_mystic", 8},
    {"monster_psionic_mage", 14},
    {"monster_predator", 12},
    {"monster_master_sorcerer", 12},
};

std::size_t NotesOf(const Case& c) {
    const auto found = kNotes.find(c.name);
    return found == kNotes.end() ? 0 : found->second;
}

TEST(HostileRules, EveryCaseHasItsNoteCount) {
    for (const Case& c : kCases)
        EXPECT_EQ(kNotes.count(c.name), 1u) << "no note count for " << c.name << " here";
    EXPECT_EQ(kNotes.size(), kCases.size());
}

std::uint32_t SeedOf(const Case& c) {
    return c.generator == Generator::Monster ? faults::SeedForClassRoll(c.class_roll) : 77u;
}

std::string NameOf(const ::testing::TestParamInfo<Case>& param_info) {
    return param_info.param.name;
}

// Each operation's calls so far, counted by the test's own fallback.
struct Counts {
    int of[15] = {};
    int& operator[](Op op) { return of[static_cast<int>(op)]; }
};

std::string Title(const SpecNode* node) {
    return std::string(node->data.title, strnlen(node->data.title, sizeof node->data.title));
}

// Checks the list's shape and returns its nodes; the record is left to the caller to release.
std::vector<SpecNode*> CheckedList(const Record& record, const Case& c) {
    const std::vector<SpecNode*> list = faults::ListOf(record.notes);
    EXPECT_EQ(list.size(), NotesOf(c));
    if (!list.empty()) {
        EXPECT_STREQ(list.front()->data.title, "Type");
        EXPECT_EQ(list.back()->next, nullptr);
    }
    return list;
}

// --- The same slot and text forever, and a Compare that always says false ---------------------

class NeverAccepted : public ::testing::TestWithParam<Case> {};

TEST_P(NeverAccepted, EveryRedrawStopsAtTheBoundKeepingTheLastDraw) {
    const Case& c = GetParam();
    rules_double::Reset();
    auto counts = std::make_shared<Counts>();
    // Same slot, same text; the title numbers the draw among the operation's calls.
    rules_double::ThisScript().fallback = [counts](Op op, const rules_double::Call&) {
        rules_double::Answer answer;
        answer.title = std::to_string(++(*counts)[op]);
        answer.text = "Always the same";
        answer.slot = 7;
        return answer;
    };
    rules_double::ThisScript().compare_fallback = [](Op, const std::vector<const char*>&) {
        return false;
    };

    Record record{};
    SeedRandom(SeedOf(c));
    faults::FunctionOf(c.generator)(record);

    const std::vector<SpecNode*> list = CheckedList(record, c);
    ASSERT_EQ(list.size(), NotesOf(c));
    auto titles = [&list](std::size_t first, std::size_t count) {
        std::vector<std::string> result;
        for (std::size_t i = first; i < first + count; ++i)
            result.push_back(Title(list[i]));
        return result;
    };
    using Titles = std::vector<std::string>;
    Counts& n = *counts;
    // The last of the bounded draws stands: its calls' numbers are in the notes.
    auto check_predator = [&](std::size_t first) {
        EXPECT_EQ(n[Op::FindDamage], 2 * kDraws);
        EXPECT_EQ(n[Op::FindAbilities], 2 * kDraws);
        EXPECT_EQ(n[Op::FindMagic], 2 * kDraws);
        EXPECT_EQ(titles(first, 6), (Titles{"1999", "2000", "1999", "2000", "1999", "2000"}));
        EXPECT_EQ(titles(first + 6, 3), (Titles{"1", "1", "1"}));
    };
    const auto bonus_calls = rules_double::CallsOf(Op::AttributeBonuses).size();
    switch (c.generator) {
        case Generator::Human:
            EXPECT_EQ(bonus_calls, 1u);
            break;
        case Generator::Predator:
            check_predator(1);
            EXPECT_EQ(bonus_calls, 1u);
            break;
        case Generator::Monster:
            EXPECT_STREQ(record.class_name, faults::MonsterClassTitle(c.class_roll));
            EXPECT_STREQ(list.back()->data.title, "Skills");
            EXPECT_EQ(bonus_calls, faults::IsPredatorClass(c.class_roll) ? 2u : 1u);
            switch (c.class_roll) {
                case 1:  // no accessory for these limbs; the cybernetic pair is redrawn
                    EXPECT_EQ(n[Op::FindBionicAccessory], 1);
                    EXPECT_EQ(n[Op::FindCyberneticAccessory], 2 * kDraws);
                    EXPECT_EQ(titles(1, 5), (Titles{"1", "2", "1", "1999", "2000"}));
                    break;
                case 5:  // two batches of six, each Compare'd a thousand times
                    EXPECT_EQ(n[Op::FindPsionic], 12 * kDraws);
                    EXPECT_EQ(rules_double::CallsOf(Op::Compare6).size(), 2u * kDraws);
                    EXPECT_EQ(titles(1, 12),
                              (Titles{"5995", "5996", "5997", "5998", "5999", "6000", "11995",
                                      "11996", "11997", "11998", "11999", "12000"}));
                    break;
                case 8:  // five magic entries, then the untested weakness once
                    EXPECT_EQ(n[Op::FindMagic], 5 * kDraws);
                    EXPECT_EQ(n[Op::FindWeakness], 1);
                    EXPECT_EQ(rules_double::CallsOf(Op::Compare5).size(), 1u * kDraws);
                    EXPECT_EQ(titles(1, 6), (Titles{"4996", "4997", "4998", "4999", "5000", "1"}));
                    break;
                case 11:  // four pairs, each redrawn to the bound
                    EXPECT_EQ(n[Op::FindPsionic], 8 * kDraws);
                    EXPECT_EQ(titles(1, 8), (Titles{"1999", "2000", "3999", "4000", "5999", "6000",
                                                    "7999", "8000"}));
                    break;
                case 15:  // the predator's notes behind this call's head
                    EXPECT_STREQ(list[0]->data.text,
                                 "The Varns Creator Random Intelligent Supernatural Demon");
                    check_predator(1);
                    break;
                default:  // no redraws: spells and a single magic entry
                    EXPECT_EQ(rules_double::CallsOf(Op::Compare5).size() +
                                  rules_double::CallsOf(Op::Compare6).size(),
                              0u);
                    break;
            }
            break;
    }
    EXPECT_EQ(rules_double::Calls().back().op, Op::AttributeBonuses);
    faults::FreeList(record.notes);
}

INSTANTIATE_TEST_SUITE_P(Generators, NeverAccepted, ::testing::ValuesIn(kCases), NameOf);

// --- Entries without a NUL in either field ----------------------------------------------------

// Every literal that a generator tests for, in the places it tests them.
const char* const kDamageLiterals[] = {
    "1d6+1MD: 1d4+1 Tentacles for arms",
    "1d4MD: Tail- Prehensile",
    "2d6MD: Tail- Clawed",
    "3d4MD: Horn- Triceratop's crown",
};
const char* const kLimbLiterals[] = {"Hand- 10MDC", "Hand and Arm- 50MDC", "Leg and Foot- 85MDC"};

// Fills all 272 bytes with non-zero bytes: the text starts with `literal` (if any), the rest of
// both fields is filler that carries the call's number, so no two answers are alike.
SpecData UnterminatedEntry(const char* literal, int number) {
    SpecData entry;
    for (std::size_t i = 0; i < sizeof entry; ++i) {
        reinterpret_cast<unsigned char*>(&entry)[i] =
            static_cast<unsigned char>('!' + (i + static_cast<std::size_t>(number) * 7) % 90);
    }
    std::memcpy(entry.title, "UNTERMINATED....", sizeof entry.title);
    if (literal != nullptr) std::memcpy(entry.text, literal, std::strlen(literal));
    std::memcpy(entry.text + 200, &number, sizeof number);
    for (std::size_t i = 200; i < 200 + sizeof number; ++i) {
        if (entry.text[i] == '\0') entry.text[i] = 'z';
    }
    return entry;
}

struct Given {
    std::vector<SpecData> answers;
};

// Answers every Find with an unterminated entry, led by the literals the caller tests.
void ScriptUnterminated(const std::shared_ptr<Given>& given) {
    rules_double::Reset();
    rules_double::ThisScript().fallback = [given](Op op, const rules_double::Call&) {
        const int number = static_cast<int>(given->answers.size());
        const char* literal = nullptr;
        if (op == Op::FindDamage) literal = kDamageLiterals[number % 4];
        if (op == Op::FindAbilities) literal = "Great Hearing";
        if (op == Op::FindBionicLimb) literal = kLimbLiterals[number % 3];
        rules_double::Answer answer;
        answer.raw = UnterminatedEntry(literal, number);
        answer.slot = number;
        given->answers.push_back(*answer.raw);
        return answer;
    };
}

bool IsGiven(const Given& given, const SpecData& data) {
    for (const SpecData& answer : given.answers) {
        if (std::memcmp(&answer, &data, sizeof data) == 0) return true;
    }
    return false;
}

class Unterminated : public ::testing::TestWithParam<Case> {};

TEST_P(Unterminated, NoLiteralMatchesAndTheNotesCarryTheBytesAsGiven) {
    const Case& c = GetParam();

    // The same call with short, terminated texts that match nothing: the fields to expect.
    rules_double::Reset();
    Record plain{};
    SeedRandom(SeedOf(c));
    faults::FunctionOf(c.generator)(plain);
    faults::FreeList(plain.notes);

    auto given = std::make_shared<Given>();
    ScriptUnterminated(given);
    Record record{};
    SeedRandom(SeedOf(c));
    faults::FunctionOf(c.generator)(record);

    // No literal matched: every field is as with texts that match nothing (a tentacle, tail,
    // horn or Great Hearing would have changed creature_score, attacks, mdc or bonuses[0]).
    Record expected = plain;
    expected.notes = record.notes;
    EXPECT_EQ(std::memcmp(&record, &expected, sizeof record), 0);
    for (const rules_double::Call& call : rules_double::CallsOf(Op::FindBionicAccessory)) {
        EXPECT_EQ(call.arg0, limb_body) << "a limb literal matched an unterminated text";
    }

    // Drawn notes hold the 272 bytes as given; fixed notes were written over a drawn entry.
    const std::vector<SpecNode*> list = CheckedList(record, c);
    for (std::size_t i = 1; i < list.size(); ++i) {
        const SpecData& data = list[i]->data;
        const std::string title = Title(list[i]);
        if (title == "Notes" || title == "Note" || title == "Skills") continue;
        EXPECT_TRUE(IsGiven(*given, data)) << "note " << i << " is not an entry as given";
    }
    faults::FreeList(record.notes);
}

// The human draws no entries.
INSTANTIATE_TEST_SUITE_P(Generators, Unterminated,
                         ::testing::ValuesIn(kCases.begin() + 1, kCases.end()), NameOf);

}  // namespace
