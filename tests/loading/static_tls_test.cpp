// The plug-in loads and rolls after neighbours have used up the static TLS block's surplus: its
// random state is dynamic TLS. Neighbours of decreasing size, each with initial-exec TLS, are
// loaded until none fits; a probe of the plug-in's old need (an 8-byte initial-exec state) must
// then fail to load, so the test cannot pass with room left.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/loading/loaded_plugin.h"

namespace {

TEST(StaticTls, PluginLoadsAndRollsAfterNeighboursUsedUpTheSurplus) {
    int loaded = 0;
    std::string last_error;
    for (const char* neighbour : {TLS_NEIGHBOURS}) {
        if (dlopen(neighbour, RTLD_NOW | RTLD_LOCAL) != nullptr) {
            ++loaded;
        } else {
            last_error = dlerror();
        }
    }
    ASSERT_GT(loaded, 0) << "no neighbour could be loaded: " << last_error;
    ASSERT_EQ(dlopen(TLS_PROBE, RTLD_NOW | RTLD_LOCAL), nullptr)
        << "the static TLS surplus still has room for an 8-byte initial-exec state";
    EXPECT_NE(std::string(dlerror()).find("static TLS"), std::string::npos);

    loading::LoadedPlugin plugin;
    ASSERT_EQ(plugin.error, "");
    const loading::Attributes loading_thread = loading::RollHuman(plugin.human);
    loading::Attributes other_thread{};
    std::thread([&] { other_thread = loading::RollHuman(plugin.human); }).join();
    for (const loading::Attributes& attributes : {loading_thread, other_thread}) {
        for (int a : attributes) {
            EXPECT_GE(a, 3);
            EXPECT_LE(a, 24);
        }
    }
}

}  // namespace
