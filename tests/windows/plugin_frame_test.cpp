// The DLL's frame under a host's and a neighbour's use: the random state's TLS slot is given back
// at every unload, a load without a free slot fails instead of rolling state 1 for ever, and the
// generators leave the thread's last-error value alone. Loads varnsgen.dll from this program's
// folder; links nothing of the plug-in.
#include <gtest/gtest.h>
#include <windows.h>

#include <future>
#include <iostream>
#include <thread>
#include <vector>

#include "tests/windows/plugin_dll.h"

namespace {

using windows_test::Character;
using windows_test::FindGenerator;
using windows_test::Generate;

constexpr char kHuman[] = VARNSGEN_HUMAN_EXPORT;

// Loads varnsgen.dll and rolls three humans: one on a thread that was running before the load
// (state 1, since the loader never seeded it), one on the loading thread and one on a thread
// started after the load (both seeded from the clock). Unloads it again.
struct ThreeHumans {
    Character state_one, loading, later;
};

ThreeHumans RollThreeHumans() {
    std::promise<void> started;
    std::promise<GeneratorFunction> loaded;
    std::future<Character> before =
        std::async(std::launch::async, [&started, generator = loaded.get_future()]() mutable {
            started.set_value();
            const GeneratorFunction human = generator.get();
            return human == nullptr ? Character{} : Generate(human);
        });
    started.get_future().wait();

    HMODULE module = LoadLibraryA("varnsgen.dll");
    const GeneratorFunction human = module == nullptr ? nullptr : FindGenerator(module, kHuman);
    loaded.set_value(human);
    ThreeHumans humans;
    humans.state_one = before.get();
    EXPECT_NE(human, nullptr) << "LoadLibrary failed: error " << GetLastError();
    if (human == nullptr) return humans;
    humans.loading = Generate(human);
    std::thread([&] { humans.later = Generate(human); }).join();
    FreeLibrary(module);
    return humans;
}

// Takes every TLS slot that is left; Release gives them back.
struct AllSlots {
    std::vector<DWORD> slots;
    void Take() {
        for (DWORD slot; (slot = TlsAlloc()) != TLS_OUT_OF_INDEXES;)
            slots.push_back(slot);
    }
    void Release() {
        for (DWORD slot : slots)
            TlsFree(slot);
        slots.clear();
    }
    ~AllSlots() { Release(); }
};

TEST(PluginFrame, ThousandsOfLoadsAndUnloadsLeakNoTlsSlot) {
    ASSERT_EQ(GetModuleHandleA("varnsgen.dll"), nullptr) << "loaded before the test";
    constexpr int kCycles = 5000;
    int failed = 0;
    for (int i = 0; i < kCycles; ++i) {
        HMODULE module = LoadLibraryA("varnsgen.dll");
        if (module == nullptr) {
            ++failed;
            continue;
        }
        FreeLibrary(module);
    }
    EXPECT_EQ(failed, 0) << "loads that failed of " << kCycles;
    ASSERT_EQ(GetModuleHandleA("varnsgen.dll"), nullptr) << "still loaded";

    const ThreeHumans humans = RollThreeHumans();
    ASSERT_EQ(humans.state_one.notes.size(), 2u);
    EXPECT_NE(humans.loading, humans.state_one) << "the loading thread rolled state 1";
    EXPECT_NE(humans.later, humans.state_one) << "a later thread rolled state 1";
}

TEST(PluginFrame, LoadFailsWhenANeighbourHoldsEveryTlsSlot) {
    ASSERT_EQ(GetModuleHandleA("varnsgen.dll"), nullptr) << "loaded before the test";
    AllSlots neighbour;
    neighbour.Take();
    ASSERT_FALSE(neighbour.slots.empty());
    const std::size_t taken = neighbour.slots.size();
    SetLastError(0);
    HMODULE module = LoadLibraryA("varnsgen.dll");
    const DWORD error = GetLastError();
    const bool still_loaded = GetModuleHandleA("varnsgen.dll") != nullptr;
    neighbour.Release();
    if (module != nullptr) FreeLibrary(module);

    EXPECT_EQ(module, nullptr) << "loaded without a TLS slot of its own";
    EXPECT_FALSE(still_loaded);
    EXPECT_NE(error, 0u);
    std::cout << "slots the neighbour took: " << taken << "; LoadLibrary's error: " << error
              << (error == ERROR_DLL_INIT_FAILED ? " (ERROR_DLL_INIT_FAILED)" : "") << "\n";
    RecordProperty("load_error", static_cast<int>(error));

    // One free slot is all the plug-in needs.
    neighbour.Take();
    ASSERT_FALSE(neighbour.slots.empty());
    TlsFree(neighbour.slots.back());
    neighbour.slots.pop_back();
    module = LoadLibraryA("varnsgen.dll");
    EXPECT_NE(module, nullptr) << "error " << GetLastError();
    neighbour.Release();
    if (module != nullptr) FreeLibrary(module);
}

TEST(PluginFrame, GeneratorsLeaveTheLastErrorAlone) {
    HMODULE module = LoadLibraryA("varnsgen.dll");
    ASSERT_NE(module, nullptr) << "error " << GetLastError();
    for (const char* name :
         {VARNSGEN_HUMAN_EXPORT, VARNSGEN_PREDATOR_EXPORT, VARNSGEN_MONSTER_EXPORT}) {
        const GeneratorFunction generator = FindGenerator(module, name);
        ASSERT_NE(generator, nullptr) << name;
        for (int i = 0; i < 20; ++i) {  // the monster's classes differ in their calls
            Record record = windows_test::HostRecord();
            SetLastError(1234);
            generator(record);
            const DWORD error = GetLastError();
            windows_test::TakeNotes(record);
            ASSERT_EQ(error, 1234u) << name;
        }
    }
    FreeLibrary(module);
}

}  // namespace
