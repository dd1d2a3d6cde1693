// Memory exhaustion at every node allocation of every generator and every monster class.
//
// A reference run at a fixed seed counts the call's node allocations and snapshots the record
// and the rules-call log as each allocation begins. Then, for every k, the same call runs with
// the k-th node allocation failing: std::bad_alloc must leave it with the record exactly as the
// snapshot of allocation k (apart from `notes`), a list that is a well-formed prefix of the
// reference list, and every successful allocation either reachable from `notes` or released.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "plugin/random.h"
#include "tests/faults/fault_support.h"
#include "tests/support/rules_double.h"
#include "tests/support/test_alloc.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using faults::Case;
using faults::Generator;
using faults::kCases;
using rules_double::Op;

constexpr unsigned char kHostByte = 0x5C;
constexpr int kMaxNodes = 64;

// MakeIntelligentMonster's head node, then MakePredator's head and ten appended notes.
constexpr int kPredatorClassNodesBeforeSkills = 1 + 11;

// What the reference run looked like when allocation k began.
struct Snapshot {
    unsigned char record[sizeof(Record)];
    std::size_t calls;
};

struct Reference {
    const Record* record = nullptr;
    std::array<Snapshot, kMaxNodes + 1> at{};  // at[k]: when allocation k began
};

void TakeSnapshot(int number, void* context) {
    auto& reference = *static_cast<Reference*>(context);
    if (number > kMaxNodes) return;
    std::memcpy(reference.at[number].record, reference.record, sizeof(Record));
    reference.at[number].calls = rules_double::Calls().size();
}

// Default answers, except that the limbs carry texts that take an accessory, so the cyborg
// makes all of its notes.
void ScriptRules() {
    rules_double::Reset();
    rules_double::ThisScript().fallback = [n = 0](Op op, const rules_double::Call&) mutable {
        ++n;
        rules_double::Answer answer;
        answer.title = std::string(rules_double::OpName(op)).substr(0, 15);
        answer.text = op == Op::FindBionicLimb
                          ? (n % 2 != 0 ? "Hand- 10MDC" : "Leg and Foot- 85MDC")
                          : std::string(rules_double::OpName(op)) + " " + std::to_string(n);
        answer.slot = n;
        return answer;
    };
}

// The host's record: every byte set, and `notes` leading to a list of its own.
struct HostRecord {
    Record record;
    unsigned char after[64];
};

void PrepareHost(HostRecord& host, SpecNode* old_list) {
    std::memset(&host, kHostByte, sizeof host);
    host.record.notes = old_list;
}

std::vector<Op> OpsUpTo(std::size_t count) {
    std::vector<Op> ops = rules_double::Ops();
    if (ops.size() > count) ops.resize(count);
    return ops;
}

class OutOfMemory : public ::testing::TestWithParam<Case> {};

TEST_P(OutOfMemory, EveryNodeAllocationFailsCleanly) {
    const Case& c = GetParam();
    const std::uint32_t seed =
        c.generator == Generator::Monster ? faults::SeedForClassRoll(c.class_roll) : 2024u;
    const GeneratorFunction generate = faults::FunctionOf(c.generator);

    SpecNode old_list{};
    std::memset(&old_list, 0x3A, sizeof old_list);
    old_list.next = nullptr;
    const SpecNode old_copy = old_list;

    // Reference run, nothing failing.
    HostRecord host;
    Reference reference;
    reference.record = &host.record;
    PrepareHost(host, &old_list);
    ScriptRules();
    SeedRandom(seed);
    test_alloc::SetHook(TakeSnapshot, &reference);
    test_alloc::Arm(0, sizeof(SpecNode));
    generate(host.record);
    test_alloc::Disarm();
    test_alloc::SetHook(nullptr, nullptr);
    const int nodes = test_alloc::Count();
    const std::vector<SpecNode*> reference_list = faults::ListOf(host.record.notes);
    ASSERT_LE(nodes, kMaxNodes);
    ASSERT_EQ(static_cast<int>(reference_list.size()) + test_alloc::Released(), nodes);
    if (c.generator == Generator::Monster) {
        ASSERT_STREQ(host.record.class_name, faults::MonsterClassTitle(c.class_roll));
    }

    const faults::ByteMask writable = faults::WritableBytes(c.generator, c.class_roll, false);
    for (int k = 1; k <= nodes; ++k) {
        SCOPED_TRACE("failing node allocation " + std::to_string(k) + " of " +
                     std::to_string(nodes));
        HostRecord failed;
        PrepareHost(failed, &old_list);
        ScriptRules();
        SeedRandom(seed);
        test_alloc::Arm(k, sizeof(SpecNode));
        EXPECT_THROW(generate(failed.record), std::bad_alloc);
        test_alloc::Disarm();
        ASSERT_EQ(test_alloc::Count(), k);

        // The record is exactly what it was when allocation k began, `notes` aside, and
        // nothing behind it changed.
        const Snapshot& expected = reference.at[k];
        Record compared = failed.record;
        std::memcpy(&compared.notes, expected.record + offsetof(Record, notes), sizeof(void*));
        EXPECT_EQ(std::memcmp(&compared, expected.record, sizeof(Record)), 0);
        for (unsigned char byte : failed.after)
            ASSERT_EQ(byte, kHostByte);
        Record host_bytes;
        std::memset(&host_bytes, kHostByte, sizeof host_bytes);
        EXPECT_EQ(
            faults::ForeignWrite(reinterpret_cast<const unsigned char*>(&host_bytes),
                                 reinterpret_cast<const unsigned char*>(&failed.record), writable),
            -1);

        // The rules library saw the same calls up to that point and nothing after it; in
        // particular AttributeBonuses ran only inside a MakePredator that had finished.
        EXPECT_EQ(rules_double::Ops(), OpsUpTo(expected.calls));
        const std::size_t bonus_calls = rules_double::CallsOf(Op::AttributeBonuses).size();
        const bool predator_finished = c.generator == Generator::Monster &&
                                       faults::IsPredatorClass(c.class_roll) &&
                                       k > kPredatorClassNodesBeforeSkills;
        EXPECT_EQ(bonus_calls, predator_finished ? 1u : 0u);

        // The list: the old one if the head failed, else a prefix of the reference list whose
        // nodes are complete and whose last `next` is null.
        if (k == 1) {
            SpecNode* const notes = failed.record.notes;  // a packed field: copy, don't bind
            EXPECT_EQ(notes, &old_list);
        } else {
            const std::vector<SpecNode*> list = faults::ListOf(failed.record.notes);
            ASSERT_LT(list.size(), reference_list.size());
            for (std::size_t i = 0; i < list.size(); ++i) {
                EXPECT_EQ(std::memcmp(&list[i]->data, &reference_list[i]->data, sizeof(SpecData)),
                          0)
                    << "node " << i;
            }
            EXPECT_EQ(list.back()->next, nullptr);
            EXPECT_EQ(static_cast<int>(list.size()) + test_alloc::Released(), k - 1)
                << "a node is neither reachable nor released";
            faults::FreeList(failed.record.notes);
        }
        EXPECT_EQ(std::memcmp(&old_list, &old_copy, sizeof old_list), 0);
        if (HasFatalFailure()) break;
    }
    faults::FreeList(host.record.notes);
    RecordProperty("fault_points", nodes);
    std::cout << "[ faults   ] " << c.name << ": " << nodes << " node allocations, each failed\n";
}

INSTANTIATE_TEST_SUITE_P(Generators, OutOfMemory, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// How many numbers the calling thread drew since SeedRandom(seed), found from its next three
// draws; -1 if not within `limit` draws.
int DrawsSince(std::uint32_t seed, int limit = 100000) {
    const int next[3] = {NextRandom(), NextRandom(), NextRandom()};
    std::uint32_t state = seed;
    for (int drawn = 0; drawn <= limit; ++drawn) {
        reference::Lcg probe(state);
        if (probe.Next() == next[0] && probe.Next() == next[1] && probe.Next() == next[2]) {
            return drawn;
        }
        state = reference::Step(state);
    }
    return -1;
}

// A call holds the thread's random state in a local while it runs: when std::bad_alloc leaves
// it, the numbers it drew are still drawn. Every generator rolls before its second node (the
// human and the predator before their first), and the later the failure the more was drawn.
TEST(OutOfMemoryDraws, NumbersDrawnBeforeTheFailureStayDrawn) {
    for (const Case& c : kCases) {
        const std::uint32_t seed =
            c.generator == Generator::Monster ? faults::SeedForClassRoll(c.class_roll) : 2024u;
        ScriptRules();
        SeedRandom(seed);
        Record complete{};
        test_alloc::Arm(0, sizeof(SpecNode));
        faults::FunctionOf(c.generator)(complete);
        test_alloc::Disarm();
        const int nodes = test_alloc::Count();
        const int all_draws = DrawsSince(seed);
        faults::FreeList(complete.notes);

        int previous = 0;
        for (int k = 1; k <= nodes; ++k) {
            Record record{};
            ScriptRules();
            SeedRandom(seed);
            test_alloc::Arm(k, sizeof(SpecNode));
            EXPECT_THROW(faults::FunctionOf(c.generator)(record), std::bad_alloc);
            test_alloc::Disarm();
            if (k > 1) faults::FreeList(record.notes);
            const int drawn = DrawsSince(seed);
            const bool rolled_before = k > 1 || c.generator != Generator::Monster;
            EXPECT_EQ(drawn > 0, rolled_before) << c.name << ", allocation " << k;
            EXPECT_GE(drawn, previous) << c.name << ", allocation " << k;
            EXPECT_LE(drawn, all_draws) << c.name << ", allocation " << k;
            previous = drawn;
        }
    }
}

#if defined(_WIN32)
// The allocation sets the thread's last error as a failing heap does, then fails.
void FailLikeTheHeap(int /*number*/, void* /*context*/) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
}

// When std::bad_alloc leaves a generator, the host's last-error value is still what it set.
TEST(OutOfMemoryLastError, SurvivesTheExceptionLeavingEveryGenerator) {
    for (const Case& c : kCases) {
        const std::uint32_t seed =
            c.generator == Generator::Monster ? faults::SeedForClassRoll(c.class_roll) : 2024u;
        for (const int k : {1, 2}) {  // the head node, the next (MakePredator's head in its class)
            Record record{};
            ScriptRules();
            SeedRandom(seed);
            test_alloc::SetHook(FailLikeTheHeap, nullptr);
            test_alloc::Arm(k, sizeof(SpecNode));
            SetLastError(1234);
            bool threw = false;
            try {
                faults::FunctionOf(c.generator)(record);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            const DWORD error = GetLastError();
            test_alloc::Disarm();
            test_alloc::SetHook(nullptr, nullptr);
            if (record.notes != nullptr) faults::FreeList(record.notes);
            EXPECT_TRUE(threw) << c.name << ", allocation " << k;
            EXPECT_EQ(error, 1234u) << c.name << ", allocation " << k;
        }
    }
}
#endif

}  // namespace
