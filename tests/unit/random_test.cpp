// The random source, the entry function's seeding and Roll.
#include "plugin/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <thread>

#include "generators/steps.h"
#include "plugin/entry.h"
#include "tests/unit/reference.h"

namespace {

using unit::Lcg;

// The next number that `seed`'s sequence gives after `draws` numbers.
int NextAfter(std::uint32_t seed, int draws) {
    Lcg lcg(seed);
    lcg.Skip(draws);
    return lcg.Next();
}

TEST(RandomSource, KnownSequences) {
    SeedRandom(1);
    EXPECT_EQ(NextRandom(), 346);
    EXPECT_EQ(NextRandom(), 130);
    SeedRandom(0);
    EXPECT_EQ(NextRandom(), 0);
    EXPECT_EQ(NextRandom(), 346);
    EXPECT_EQ(NextRandom(), 130);
}

TEST(RandomSource, FollowsTheReferenceGeneratorOverLongRuns) {
    for (const std::uint32_t seed : {0u, 1u, 12345u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SeedRandom(seed);
        Lcg lcg(seed);
        for (int i = 0; i < 10000; ++i)
            ASSERT_EQ(NextRandom(), lcg.Next()) << seed << " " << i;
    }
}

TEST(RandomSource, ThreadsKeepTheirOwnState) {
    SeedRandom(1);
    int other[2] = {};
    std::thread thread([&other] {
        SeedRandom(0);
        other[0] = NextRandom();
        other[1] = NextRandom();
    });
    thread.join();
    EXPECT_EQ(other[0], 0);
    EXPECT_EQ(other[1], 346);
    EXPECT_EQ(NextRandom(), 346);  // this thread's state did not move
}

// A thread's first draw, through NextRandom or through Roll (a d32768 minus one shows the
// drawn number itself).
int DrawWith(bool roll) {
    return roll ? Roll(1, 32768, -1, 1, 0) : NextRandom();
}

#if defined(_WIN32)
// Nothing seeds a thread that the loader never told the library about: it draws from state 1.
TEST(RandomSource, UnseededThreadDrawsFromStateOne) {
    for (const bool roll : {false, true}) {
        int drawn[2] = {};
        std::thread thread([&drawn, roll] {
            drawn[0] = DrawWith(roll);
            drawn[1] = NextRandom();
        });
        thread.join();
        EXPECT_EQ(drawn[0], 346) << roll;
        EXPECT_EQ(drawn[1], 130) << roll;
    }
    int die = 0;
    std::thread thread([&die] { die = Roll(1, 6, 0, 1, 0); });
    thread.join();
    EXPECT_EQ(die, 5);  // 346 mod 6 is 4
}
#else
// Linux tells a library nothing about new threads: a thread that draws before it was seeded
// is seeded from time() at its first draw.
TEST(RandomSource, UnseededThreadIsSeededFromTheClockAtItsFirstDraw) {
    for (const bool roll : {false, true}) {
        std::time_t before = 0;
        std::time_t after = 0;
        int drawn[2] = {};
        std::thread thread([&] {
            before = std::time(nullptr);
            drawn[0] = DrawWith(roll);
            after = std::time(nullptr);
            drawn[1] = NextRandom();
        });
        thread.join();
        const auto seed_before = static_cast<std::uint32_t>(before);
        const auto seed_after = static_cast<std::uint32_t>(after);
        const bool from_before =
            drawn[0] == NextAfter(seed_before, 0) && drawn[1] == NextAfter(seed_before, 1);
        const bool from_after =
            drawn[0] == NextAfter(seed_after, 0) && drawn[1] == NextAfter(seed_after, 1);
        EXPECT_TRUE(from_before || from_after) << roll << ": " << drawn[0] << ", " << drawn[1];
    }
}

TEST(RandomSource, SeededThreadIsNotReseededAtItsFirstDraw) {
    int drawn = 0;
    std::thread thread([&drawn] {
        SeedRandom(1);
        drawn = NextRandom();
    });
    thread.join();
    EXPECT_EQ(drawn, 346);
}
#endif

// DllEntryPoint does the same for every reason code: seeds the calling thread from time()
// and returns 1. (The process detach is the one at process exit, a non-null `reserved`: on
// Windows FreeLibrary's, with a null one, also gives the state's TLS slot back.)
TEST(EntryPoint, SeedsFromTheClockForEveryReason) {
    int process_exit = 0;
    for (const unsigned long reason : {0ul, 1ul, 2ul, 3ul}) {
        SeedRandom(12345);
        const auto before = static_cast<std::uint32_t>(std::time(nullptr));
        const int result =
            DllEntryPoint(nullptr, reason, reason == kProcessDetach ? &process_exit : nullptr);
        const auto after = static_cast<std::uint32_t>(std::time(nullptr));
        EXPECT_EQ(result, 1) << reason;
        const int drawn[2] = {NextRandom(), NextRandom()};
        const bool from_before =
            drawn[0] == NextAfter(before, 0) && drawn[1] == NextAfter(before, 1);
        const bool from_after = drawn[0] == NextAfter(after, 0) && drawn[1] == NextAfter(after, 1);
        EXPECT_TRUE(from_before || from_after) << "reason " << reason;
    }
}

#if defined(_WIN32)
// FreeLibrary's process detach gives the TLS slot back; the next process attach takes one again
// and seeds, so a library loaded again rolls as it did the first time.
TEST(EntryPoint, UnloadGivesTheSlotBackAndTheNextLoadTakesOne) {
    ASSERT_TRUE(random_detail::HasStateSlot()) << "taken at start-up";
    EXPECT_EQ(DllEntryPoint(nullptr, kProcessDetach, nullptr), 1);
    EXPECT_FALSE(random_detail::HasStateSlot());
    EXPECT_EQ(DllEntryPoint(nullptr, kProcessDetach, nullptr), 1) << "no slot: nothing to do";
    EXPECT_EQ(DllEntryPoint(nullptr, kProcessAttach, nullptr), 1);
    ASSERT_TRUE(random_detail::HasStateSlot());
    SeedRandom(1);
    EXPECT_EQ(NextRandom(), 346);
    EXPECT_EQ(NextRandom(), 130);
}
#endif

// Roll's results and the numbers it takes from the source.
struct RollCase {
    const char* name;
    int count, sides, add, multiplier, post;
    int result;  // for seed 1, whose sequence starts 346, 130, 10982, 1090, 11656
    int draws;
};

// Printed by name, not by its bytes (a pointer that differs from run to run, in the listed name).
void PrintTo(const RollCase& c, std::ostream* out) {
    *out << c.name;
}

class RollCases : public ::testing::TestWithParam<RollCase> {};

TEST_P(RollCases, ResultAndDraws) {
    const RollCase& c = GetParam();
    SeedRandom(1);
    EXPECT_EQ(Roll(c.count, c.sides, c.add, c.multiplier, c.post), c.result);
    EXPECT_EQ(NextRandom(), NextAfter(1, c.draws)) << "numbers drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Roll, RollCases,
    ::testing::Values(
        // 346 % 6 + 1 = 5; 346 % 6 + 130 % 6 + 2 = 10; (10 + 4) * 10 + 3 = 143.
        RollCase{"OneD6", 1, 6, 0, 1, 0, 5, 1}, RollCase{"TwoD6", 2, 6, 0, 1, 0, 10, 2},
        RollCase{"TwoD6Plus4Times10Plus3", 2, 6, 4, 10, 3, 143, 2},
        // Sides 0: 0 and nothing drawn, whatever the rest says.
        RollCase{"NoSides", 3, 0, 5, 2, 7, 0, 0},
        RollCase{"NoSidesNegativeCount", -3, 0, 5, 2, 7, 0, 0},
        // No dice: (add + 0) * multiplier + post, nothing drawn.
        RollCase{"NoDice", 0, 6, 4, 10, 3, 43, 0}, RollCase{"NegativeCount", -2, 6, 1, 1, 0, 1, 0},
        RollCase{"MinimumCount", INT_MIN, 6, 0, 1, 0, 0, 0},
        // Negative sides roll like positive ones: the remainder of a non-negative draw.
        RollCase{"NegativeSides", 2, -6, 0, 1, 0, 10, 2},
        RollCase{"MinimumSides", 1, INT_MIN, 0, 1, 0, 347, 1},
        RollCase{"MaximumSides", 1, INT_MAX, 0, 1, 0, 347, 1},
        RollCase{"OneSided", 5, 1, 0, 1, 0, 5, 5},
        // (346 % 7 + 1) + (130 % 7 + 1) + (10982 % 7 + 1) = 16; (16 - 20) * -3 + 1 = 13.
        RollCase{"NegativeAddAndMultiplier", 3, 7, -20, -3, 1, 13, 3},
        // Wrap-around in two's complement, never signed overflow.
        RollCase{"AddWraps", 1, 1, INT_MAX, 1, 0, INT_MIN, 1},
        RollCase{"PostWraps", 1, 1, 0, 1, INT_MAX, INT_MIN, 1},
        RollCase{"MultiplierWraps", 2, 1, 0, INT_MAX, 5, 3, 2},
        RollCase{"NegatedMinimumPlusOne", 1, 1, INT_MIN, -1, 0, INT_MAX, 1},
        RollCase{"NegatedMinimumWraps", 0, 6, INT_MIN, -1, 0, INT_MIN, 0},
        RollCase{"MinimumMinusOneWraps", 0, 6, INT_MIN, 1, -1, INT_MAX, 0}),
    [](const ::testing::TestParamInfo<RollCase>& param) { return std::string(param.param.name); });

// One draw per die, every die from its own draw, over a long run of dice.
TEST(RollDraws, EveryDieTakesTheNextNumber) {
    SeedRandom(99);
    Lcg lcg(99);
    int want = 0;
    for (int i = 0; i < 1000; ++i)
        want += lcg.Next() % 13 + 1;
    EXPECT_EQ(Roll(1000, 13, 0, 1, 0), want);
    EXPECT_EQ(NextRandom(), lcg.Next());
    // Consecutive calls share the one sequence: two 2d6 are the four numbers after them.
    SeedRandom(5);
    Lcg five(5);
    const int first = five.Roll(2, 6);
    const int second = five.Roll(2, 6);
    EXPECT_EQ(Roll(2, 6, 0, 1, 0), first);
    EXPECT_EQ(Roll(2, 6, 0, 1, 0), second);
    EXPECT_EQ(NextRandom(), five.Next());
}

// Every kind of row the generators roll in lanes: sides 2 to 100, one to six dice, adds, posts,
// negative adds and multipliers.
constexpr varnsgen::Dice kLaneRows[] = {
    {3, 6, 0, 1, 0}, {1, 20, 0, 1, 0}, {2, 4, 0, 10, 10}, {4, 4, 12, 1, 0},  {1, 100, -1, 1, 0},
    {1, 2, 4, 1, 0}, {6, 6, 0, 1, 0},  {1, 10, 0, 10, 0}, {2, 3, -5, -2, 7},
};

// RollTable's jump-ahead lanes against the one dice loop, row after row, from many states (the
// run of seed 7, so every residue of the low bits comes up): the same results and final state.
TEST(RollTable, LanesGiveTheSerialRollsFromEveryState) {
    Lcg states(7);
    for (int n = 0; n < 100000; ++n) {
        std::uint32_t start = 0;
        for (int i = 0; i < 2; ++i)  // 30 bits of each state
            start = (start << 15) | static_cast<std::uint32_t>(states.Next());
        start ^= static_cast<std::uint32_t>(n) << 30;
        SeedRandom(start);
        int lanes[std::size(kLaneRows)];
        {
            RandomContext random;
            varnsgen::RollTable<kLaneRows>(lanes, random);
        }
        std::uint32_t serial = start;
        for (std::size_t row = 0; row < std::size(kLaneRows); ++row) {
            const varnsgen::Dice& d = kLaneRows[row];
            ASSERT_EQ(lanes[row],
                      random_detail::RollOn(serial, d.count, d.sides, d.add, d.multiplier, d.post))
                << "state " << start << " row " << row;
        }
        // The same final state: the next two draws follow on from the serial rolls.
        Lcg after(serial);
        ASSERT_EQ(NextRandom(), after.Next()) << "state " << start;
        ASSERT_EQ(NextRandom(), after.Next()) << "state " << start;
    }
}

}  // namespace
