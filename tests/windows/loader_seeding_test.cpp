// Seeding by the Windows loader: varnsgen.dll's DllEntryPoint seeds the loading thread at
// process attach and each later thread at thread attach from time(); a thread that was running
// before the load draws from state 1. The expected characters come from this program's own,
// statically linked copy of the generators (its random state is separate from the DLL's).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <ctime>
#include <future>
#include <thread>

#include "plugin/random.h"
#include "tests/support/seed_variable.h"
#include "tests/windows/plugin_dll.h"

namespace {

using windows_test::Character;
using windows_test::Generate;

// MakeHumanRCC of this program's copy, with the calling thread's state set to `seed`.
Character ReferenceHuman(std::uint32_t seed) {
    SeedRandom(seed);
    return Generate(&MakeHumanRCC);
}

// Whether `got` is the human of one of the seeds from `first` to `last`.
testing::AssertionResult SeededWithin(const Character& got, std::time_t first, std::time_t last) {
    for (std::time_t t = first; t <= last; ++t) {
        if (got == ReferenceHuman(static_cast<std::uint32_t>(t))) {
            return testing::AssertionSuccess();
        }
    }
    return testing::AssertionFailure()
           << "not the human of any time() seed from " << first << " to " << last;
}

TEST(LoaderSeeding, ThreadsBeforeAtAndAfterTheLoad) {
    ASSERT_EQ(GetModuleHandleA("varnsgen.dll"), nullptr) << "loaded before the test";

    // A thread that runs before the load: it must be running (past its own thread attach)
    // before LoadLibrary, then it waits for the generator.
    std::promise<void> started;
    std::promise<GeneratorFunction> loaded;
    std::future<Character> before =
        std::async(std::launch::async, [&started, generator = loaded.get_future()]() mutable {
            started.set_value();
            return Generate(generator.get());
        });
    started.get_future().wait();

    const std::time_t load_first = std::time(nullptr);
    HMODULE module = LoadLibraryA("varnsgen.dll");
    const std::time_t load_last = std::time(nullptr);
    ASSERT_NE(module, nullptr) << "LoadLibrary failed: error " << GetLastError();
    const GeneratorFunction human = windows_test::FindGenerator(module, VARNSGEN_HUMAN_EXPORT);
    ASSERT_NE(human, nullptr);

    const Character loading = Generate(human);
    loaded.set_value(human);
    const Character early = before.get();

    const std::time_t later_first = std::time(nullptr);
    Character later;
    std::thread([&] { later = Generate(human); }).join();
    const std::time_t later_last = std::time(nullptr);

    EXPECT_EQ(early, ReferenceHuman(1)) << "the thread from before the load";
    EXPECT_TRUE(SeededWithin(loading, load_first, load_last)) << "the loading thread";
    EXPECT_TRUE(SeededWithin(later, later_first, later_last)) << "the thread after the load";
    EXPECT_EQ(loading.notes.size(), 2u);

    FreeLibrary(module);
}

// A host that sets VARNSGEN_SEED with SetEnvironmentVariableA before LoadLibrary gets the
// state it names on the loading thread (process attach) and on every later thread (thread
// attach).
TEST(LoaderSeeding, VariableSetBeforeTheLoadSeedsEveryThread) {
    ASSERT_EQ(GetModuleHandleA("varnsgen.dll"), nullptr) << "loaded before the test";
    seed_variable::Scoped variable("2718281828");
    HMODULE module = LoadLibraryA("varnsgen.dll");
    ASSERT_NE(module, nullptr) << "LoadLibrary failed: error " << GetLastError();
    const GeneratorFunction human = windows_test::FindGenerator(module, VARNSGEN_HUMAN_EXPORT);
    ASSERT_NE(human, nullptr);

    const Character want = ReferenceHuman(2718281828u);
    EXPECT_EQ(Generate(human), want) << "the loading thread";
    for (int t = 0; t < 2; ++t) {
        Character later;
        std::thread([&] { later = Generate(human); }).join();
        EXPECT_EQ(later, want) << "thread " << t;
    }
    FreeLibrary(module);
}

}  // namespace
