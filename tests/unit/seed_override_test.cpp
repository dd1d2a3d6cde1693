// The seed override: which texts VARNSGEN_SEED accepts, and that every place the plug-in seeds
// from the clock takes the variable's value instead when it holds a seed.
#include "plugin/seed_override.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <thread>

#include "plugin/entry.h"
#include "plugin/random.h"
#include "tests/support/reference_random.h"
#include "tests/support/seed_variable.h"

namespace {

struct ParseCase {
    const char* text;
    bool valid;
    std::uint32_t value;  // when valid
};

// Printed as its text, each byte outside printable ASCII as \xHH, not by its bytes (a pointer
// and padding that differ from run to run, in the listed name).
void PrintTo(const ParseCase& c, std::ostream* out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    *out << '"';
    for (const char* p = c.text; *p != '\0'; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 0x21 && byte < 0x7F && byte != '"' && byte != '\\') {
            *out << *p;
        } else {
            *out << "\\x" << kHex[byte >> 4] << kHex[byte & 15];
        }
    }
    *out << '"';
}

class ParseCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCases, AcceptsOnlyOneToTenDigitsInRange) {
    const ParseCase& c = GetParam();
    std::uint32_t seed = 0xDEADBEEFu;
    EXPECT_EQ(seed_override::ParseSeed(c.text, seed), c.valid) << '"' << c.text << '"';
    EXPECT_EQ(seed, c.valid ? c.value : 0xDEADBEEFu) << "a failed parse leaves the seed alone";
}

INSTANTIATE_TEST_SUITE_P(
    SeedText, ParseCases,
    ::testing::Values(
        ParseCase{"0", true, 0}, ParseCase{"7", true, 7}, ParseCase{"1234567890", true, 1234567890},
        ParseCase{"4294967295", true, 4294967295u}, ParseCase{"0000000000", true, 0},
        ParseCase{"0000000042", true, 42},  // ten digits, leading zeros included
        ParseCase{"", false, 0}, ParseCase{"4294967296", false, 0},
        ParseCase{"9999999999", false, 0}, ParseCase{"00000000001", false, 0},  // eleven digits
        ParseCase{"18446744073709551617", false, 0}, ParseCase{"-1", false, 0},
        ParseCase{"+1", false, 0}, ParseCase{" 1", false, 0}, ParseCase{"1 ", false, 0},
        ParseCase{"1\n", false, 0}, ParseCase{"0x10", false, 0}, ParseCase{"1e3", false, 0},
        ParseCase{"1.0", false, 0}, ParseCase{"12a", false, 0},
        ParseCase{"\xd9\xa1", false, 0}),  // ARABIC-INDIC DIGIT ONE
    [](const ::testing::TestParamInfo<ParseCase>& param) {
        return "case" + std::to_string(param.index);
    });

TEST(SeedText, NullIsNoSeed) {
    std::uint32_t seed = 5;
    EXPECT_FALSE(seed_override::ParseSeed(nullptr, seed));
    EXPECT_EQ(seed, 5u);
}

// The first two numbers of `seed`'s sequence.
bool DrewFrom(std::uint32_t seed, const int (&drawn)[2]) {
    reference::Lcg lcg(seed);
    return drawn[0] == lcg.Next() && drawn[1] == lcg.Next();
}

TEST(SeedOverride, ClockSeedIsTheVariableWhenItHoldsASeed) {
    {
        seed_variable::Scoped variable("4294967295");
        EXPECT_EQ(ClockSeed(), 4294967295u);
    }
    for (const char* value : {"", "-3", "0x10", "4294967296"}) {
        seed_variable::Scoped variable(value);
        const auto before = static_cast<std::uint32_t>(std::time(nullptr));
        const std::uint32_t seed = ClockSeed();
        const auto after = static_cast<std::uint32_t>(std::time(nullptr));
        EXPECT_TRUE(seed == before || seed == after) << '"' << value << "\" gave " << seed;
    }
}

// The entry function seeds from the variable for every reason that keeps the library loaded.
TEST(SeedOverride, EntryPointSeedsFromTheVariable) {
    seed_variable::Scoped variable("31337");
    for (const unsigned long reason : {kProcessAttach, kThreadAttach, kThreadDetach}) {
        SeedRandom(12345);
        DllEntryPoint(nullptr, reason, nullptr);
        const int drawn[2] = {NextRandom(), NextRandom()};
        EXPECT_TRUE(DrewFrom(31337, drawn)) << "reason " << reason;
    }
}

#if !defined(_WIN32)
// A thread's first draw seeds it from the variable, through NextRandom and through Roll alike,
// and every such thread starts from the same state.
TEST(SeedOverride, FirstDrawOfAThreadSeedsFromTheVariable) {
    seed_variable::Scoped variable("2026");
    for (const bool roll : {false, true}) {
        for (int t = 0; t < 2; ++t) {
            int drawn[2] = {};
            std::thread thread([&drawn, roll] {
                drawn[0] = roll ? Roll(1, 32768, -1, 1, 0) : NextRandom();
                drawn[1] = NextRandom();
            });
            thread.join();
            EXPECT_TRUE(DrewFrom(2026, drawn)) << roll << " thread " << t;
        }
    }
}
#endif

}  // namespace
