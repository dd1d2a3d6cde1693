// What each generator takes from the heap: one node of sizeof(SpecNode) per note it leaves
// (plus, in the monster's predator class, the predator's own head node, which it releases) and
// nothing else; its scratch entries live in its own frame.
//
// The rules double allocates for its own log while it answers, on the same thread. So each case
// runs twice with the same script: once as the generator, and once as a replay of the double's
// log (the same rules calls with the same arguments, no generator). The double does the same
// allocations both times; what the generator run has beyond the replay is the generator's.
#include <gtest/gtest.h>
#include <varnsgen/varnsgen.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/random.h"
#include "tests/support/reference_random.h"
#include "tests/support/rules_double.h"
#include "tests/support/test_alloc.h"
#include "vocabulary/monster_classes.h"

namespace {

using rules_double::Call;
using rules_double::Op;

// The first seed whose class roll lies from `low` to `high`.
std::uint32_t MonsterSeed(int low, int high) {
    return reference::SeedForClassRoll(low, high);
}

struct Case {
    std::string name;
    GeneratorFunction generate;
    std::uint32_t seed;
    int released_inside;  // nodes the call allocates and releases itself
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// "ley_line_walker" as "LeyLineWalker".
std::string CamelCase(std::string_view key) {
    std::string name;
    bool up = true;
    for (const char c : key) {
        if (c == '_') {
            up = true;
        } else {
            name += up && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            up = false;
        }
    }
    return name;
}

// The human, the predator, and the monster in each class of the vocabulary; the predator class
// releases the predator's own head node.
std::vector<Case> Cases() {
    std::vector<Case> cases = {{"Human", MakeHumanRCC, 1, 0}, {"Predator", MakePredator, 1, 0}};
    for (std::size_t i = 0; i < vocabulary::kMonsterClasses.size(); ++i) {
        const vocabulary::MonsterClass& row = vocabulary::kMonsterClasses[i];
        cases.push_back({"Monster" + CamelCase(row.key), MakeIntelligentMonster,
                         MonsterSeed(vocabulary::FirstRoll(i), row.last_roll),
                         row.title == vocabulary::kPredatorTitle ? 1 : 0});
    }
    return cases;
}

// A fresh script: distinct texts and slots on every call, so every redraw passes at once, and
// limbs that take accessories, so the cyborg appends its accessory notes.
void Script() {
    rules_double::Reset();
    rules_double::ThisScript().fallback = [](Op op, const Call&) {
        const int n = rules_double::CountOf(op);
        rules_double::Answer answer;
        answer.title = "T";
        answer.text = std::to_string(static_cast<int>(op)) + "/" + std::to_string(n);
        answer.slot = n;
        if (op == Op::FindBionicLimb) {
            answer.text = n % 2 == 1 ? "Hand- 10MDC" : "Leg and Foot- 85MDC";
        }
        return answer;
    };
}

// Makes the rules calls of `calls` again, in order, with the same arguments.
void Replay(const std::vector<Call>& calls) {
    for (const Call& call : calls) {
        SpecData entry;
        int slot = 0;
        switch (call.op) {
            case Op::FindDamage:
                FindDamage(entry, slot);
                break;
            case Op::FindAbilities:
                FindAbilities(entry, slot);
                break;
            case Op::FindMagic:
                FindMagic(entry);
                break;
            case Op::FindFood:
                FindFood(entry);
                break;
            case Op::FindOrientation:
                FindOrientation(entry);
                break;
            case Op::FindWeakness:
                FindWeakness(entry);
                break;
            case Op::FindBionicLimb:
                FindBionicLimb(entry);
                break;
            case Op::FindCyberneticAccessory:
                FindCyberneticAccessory(entry);
                break;
            case Op::FindBionicAccessory:
                FindBionicAccessory(entry, static_cast<bionic_limbs>(call.arg0));
                break;
            case Op::FindSpells:
                FindSpells(call.arg0, call.arg1, entry);
                break;
            case Op::FindPsionic:
                FindPsionic(static_cast<psionic_cat>(call.arg0), entry);
                break;
            case Op::Speed:
                Speed();
                break;
            case Op::AttributeBonuses: {
                int attributes[8] = {}, bonuses[5] = {}, extra[9] = {};
                AttributeBonuses(attributes, bonuses, extra, call.input_a, call.input_b);
                break;
            }
            case Op::Compare5:
            case Op::Compare6: {
                SpecData texts[6] = {};
                for (std::size_t i = 0; i < call.text_values.size() && i < 6; ++i) {
                    const std::string& value = call.text_values[i];
                    std::memcpy(texts[i].text, value.data(),
                                std::min(value.size(), sizeof texts[i].text - 1));
                }
                if (call.op == Op::Compare5) {
                    Compare(texts[0].text, texts[1].text, texts[2].text, texts[3].text,
                            texts[4].text);
                } else {
                    Compare(texts[0].text, texts[1].text, texts[2].text, texts[3].text,
                            texts[4].text, texts[5].text);
                }
                break;
            }
        }
    }
}

// What the calling thread allocated and released while armed, read after Disarm.
struct Counted {
    std::vector<std::size_t> sizes;  // sorted
    int released = 0;
};

Counted Read() {
    Counted counted;
    const int count = test_alloc::Count();
    EXPECT_LE(count, test_alloc::kMaxRecorded) << "too many allocations to record their sizes";
    for (int i = 0; i < count && i < test_alloc::kMaxRecorded; ++i) {
        counted.sizes.push_back(test_alloc::SizeOf(i));
    }
    std::sort(counted.sizes.begin(), counted.sizes.end());
    counted.released = test_alloc::Released();
    return counted;
}

int CountAndRelease(SpecNode* node) {
    int notes = 0;
    while (node != nullptr) {
        SpecNode* next = node->next;
        delete node;
        node = next;
        ++notes;
    }
    return notes;
}

class Allocations : public testing::TestWithParam<Case> {};

TEST_P(Allocations, OneNodePerNoteAndNothingElse) {
    const Case& c = GetParam();

    // The generator, counted. `frame` marks the test's own frame: the generator's frame, and
    // its scratch entries with it, lie just below it on the stack.
    Script();
    rules_double::Calls().reserve(512);
    Record record{};
    record.bonus_input_a = 3;
    record.bonus_input_b = 4;
    char frame = 0;
    const auto frame_address = reinterpret_cast<std::uintptr_t>(&frame);
    SeedRandom(c.seed);
    test_alloc::Arm(0);
    c.generate(record);
    test_alloc::Disarm();
    const Counted generator = Read();
    const std::vector<Call> calls = rules_double::Calls();
    const int notes = CountAndRelease(record.notes);

    // The double alone, making the same calls.
    Script();
    rules_double::Calls().reserve(512);
    test_alloc::Arm(0);
    Replay(calls);
    test_alloc::Disarm();
    const Counted replay = Read();
    rules_double::Reset();

    std::vector<std::size_t> own;
    std::set_difference(generator.sizes.begin(), generator.sizes.end(), replay.sizes.begin(),
                        replay.sizes.end(), std::back_inserter(own));
    EXPECT_EQ(generator.sizes.size() - own.size(), replay.sizes.size())
        << "the replay allocated what the generator run did not";
    const std::vector<std::size_t> nodes(static_cast<std::size_t>(notes + c.released_inside),
                                         sizeof(SpecNode));
    EXPECT_EQ(own, nodes) << notes << " notes";
    EXPECT_EQ(generator.released - replay.released, c.released_inside);

    // Every entry the rules library filled or compared is scratch in the generator's frame.
    constexpr std::uintptr_t kFrameReach = 64 * 1024;
    auto in_frame = [&](const void* p) {
        const auto address = reinterpret_cast<std::uintptr_t>(p);
        return address < frame_address && frame_address - address < kFrameReach;
    };
    int checked = 0;
    for (const Call& call : calls) {
        if (call.entry != nullptr) {
            EXPECT_TRUE(in_frame(call.entry)) << rules_double::OpName(call.op);
            ++checked;
        }
        for (const char* text : call.texts) {
            EXPECT_TRUE(in_frame(text)) << rules_double::OpName(call.op);
            ++checked;
        }
    }
    if (c.generate != MakeHumanRCC) {  // the human makes no Find call
        EXPECT_GT(checked, 0);
    }
}

TEST(PredatorClassAllocations, ReleasesThePredatorsHead) {
    Script();
    Record record{};
    SeedRandom(MonsterSeed(15, 17));
    test_alloc::Arm(0, sizeof(SpecNode));
    MakeIntelligentMonster(record);
    test_alloc::Disarm();
    EXPECT_EQ(test_alloc::Count(), 13);
    EXPECT_EQ(test_alloc::Released(), 1);
    EXPECT_EQ(CountAndRelease(record.notes), 12);
    rules_double::Reset();
}

INSTANTIATE_TEST_SUITE_P(Generators, Allocations, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
