// VARNSGEN_SEED as a host uses it: set before dlopen, it seeds the loading thread at load and
// every other thread at its first draw; without a valid value the clock seeds as before.
#include <gtest/gtest.h>

#include <ctime>
#include <thread>

#include "tests/loading/loaded_plugin.h"
#include "tests/support/seed_variable.h"

namespace {

using loading::HumanAttributes;
using loading::LoadedPlugin;
using loading::RollHuman;

TEST(SeedLoading, VariableSetBeforeTheLoadSeedsEveryThread) {
    seed_variable::Scoped variable("3141592653");
    LoadedPlugin loaded;
    ASSERT_EQ(loaded.error, "");
    const loading::Attributes want = HumanAttributes(3141592653u);
    EXPECT_EQ(RollHuman(loaded.human), want) << "the loading thread";
    for (int t = 0; t < 2; ++t) {
        loading::Attributes got{};
        std::thread([&] { got = RollHuman(loaded.human); }).join();
        EXPECT_EQ(got, want) << "thread " << t;
    }
}

TEST(SeedLoading, InvalidValueMeansTheClock) {
    seed_variable::Scoped variable("12345 ");
    const std::time_t first = std::time(nullptr);
    LoadedPlugin loaded;
    const std::time_t last = std::time(nullptr);
    ASSERT_EQ(loaded.error, "");
    const loading::Attributes got = RollHuman(loaded.human);
    bool from_clock = false;
    for (std::time_t t = first; t <= last; ++t)
        from_clock = from_clock || got == HumanAttributes(static_cast<std::uint32_t>(t));
    EXPECT_TRUE(from_clock);
    EXPECT_NE(got, HumanAttributes(12345));
}

}  // namespace
