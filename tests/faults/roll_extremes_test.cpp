// Roll at the limits of its arguments: no signed overflow (UndefinedBehaviorSanitizer checks the
// asan preset), the two's complement wrapped result, and one draw per die.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "plugin/random.h"
#include "tests/faults/fault_support.h"

namespace {

struct Args {
    int count;
    int sides;
    int add;
    int multiplier;
    int post;
};

// Roll computed here with unsigned arithmetic and the reference generator: a die shows
// r mod |sides| + 1 (r is never negative, so the truncating remainder is that of |sides|).
int ExpectedRoll(faults::Lcg& lcg, const Args& a) {
    if (a.sides == 0) return 0;
    const std::uint32_t magnitude = a.sides < 0 ? 0u - static_cast<std::uint32_t>(a.sides)
                                                : static_cast<std::uint32_t>(a.sides);
    std::uint32_t sum = 0;
    for (std::int64_t i = 0; i < a.count; ++i) {
        sum += static_cast<std::uint32_t>(lcg.Next()) % magnitude + 1u;
    }
    const std::uint32_t total =
        (static_cast<std::uint32_t>(a.add) + sum) * static_cast<std::uint32_t>(a.multiplier) +
        static_cast<std::uint32_t>(a.post);
    return static_cast<int>(total);  // modular since C++20
}

class RollExtremes : public ::testing::TestWithParam<Args> {};

TEST_P(RollExtremes, WrapsAndDrawsOnePerDie) {
    const Args& a = GetParam();
    constexpr std::uint32_t kSeed = 0x9E3779B9u;
    faults::Lcg lcg(kSeed);
    const int expected = ExpectedRoll(lcg, a);
    SeedRandom(kSeed);
    EXPECT_EQ(Roll(a.count, a.sides, a.add, a.multiplier, a.post), expected);
    EXPECT_EQ(NextRandom(), lcg.Next()) << "Roll drew a different number of numbers";
}

constexpr int kMin = INT_MIN;
constexpr int kMax = INT_MAX;

INSTANTIATE_TEST_SUITE_P(
    Arguments, RollExtremes,
    ::testing::Values(Args{kMin, 6, 5, 3, 2},              // no draws for a negative count
                      Args{kMin, kMin, kMin, kMin, kMin},  // (MIN) * MIN + MIN
                      Args{kMax, 0, kMax, kMax, kMax},     // sides 0: 0, and no draws
                      Args{3, kMin, kMax, kMax, kMax},     // dice of 2^31 sides
                      Args{3, kMax, kMax, 2, 1},           // add + sum overflows
                      Args{5, -1, 0, kMin, -1},            // every die shows 1
                      Args{2, 6, kMax, 1, 0},              // add + sum just past MAX
                      Args{1, 6, 0, kMin, kMin},           // product and post wrap
                      Args{4, -6, kMin, -1, 0},            // -(MIN + sum)
                      Args{1, kMin, -1, -1, kMin},         // negative sides, negative factor
                      Args{8, 20, kMin, kMax, kMax}));

// A count of INT_MAX: 2^31 draws, the sum wrapping many times over.
TEST(RollExtremesCount, MaxCountDrawsEveryDie) {
    const Args a{kMax, 6, 1, 3, 7};
    constexpr std::uint32_t kSeed = 12345u;
    faults::Lcg lcg(kSeed);
    const int expected = ExpectedRoll(lcg, a);
    SeedRandom(kSeed);
    EXPECT_EQ(Roll(a.count, a.sides, a.add, a.multiplier, a.post), expected);
    EXPECT_EQ(NextRandom(), lcg.Next());
}

}  // namespace
