// Loading the built plug-in with dlopen in a test process, and what a human's first draws must
// give. One thread loads and unloads; the generator may then be called from any thread.
#pragma once

#include <dlfcn.h>
#include <varnsgen/record.h>
#include <varnsgen/varnsgen.h>

#include <array>
#include <cstdint>
#include <string>

#include "tests/support/reference_random.h"

namespace loading {

// The plug-in loaded from the build tree; Common is loaded first by its own path, so the plug-in
// finds it whatever its search path says.
struct LoadedPlugin {
    void* common = nullptr;
    void* plugin = nullptr;
    GeneratorFunction human = nullptr;
    std::string error;

    LoadedPlugin() {
        common = dlopen(COMMON_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (common == nullptr) {
            error = dlerror();
            return;
        }
        plugin = dlopen(BUILT_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        if (plugin == nullptr) {
            error = dlerror();
            return;
        }
        human = reinterpret_cast<GeneratorFunction>(dlsym(plugin, VARNSGEN_HUMAN_EXPORT));
        if (human == nullptr) error = "no MakeHumanRCC";
    }
    ~LoadedPlugin() {
        if (plugin != nullptr) dlclose(plugin);
        if (common != nullptr) dlclose(common);
    }
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;
};

using Attributes = std::array<int, 8>;

// A human's attributes from state `seed`: eight 3d6, then one more d6 on each of 16 or more.
inline Attributes HumanAttributes(std::uint32_t seed) {
    reference::Lcg lcg(seed);
    Attributes attributes{};
    for (int& a : attributes)
        a = lcg.Roll(3, 6);
    for (int& a : attributes) {
        if (a >= 16) a += lcg.Roll(1, 6);
    }
    return attributes;
}

// Rolls a human with `human` on the calling thread, releases its notes, returns its attributes.
inline Attributes RollHuman(GeneratorFunction human) {
    Record record{};
    human(record);
    for (SpecNode* node = record.notes; node != nullptr;) {
        SpecNode* next = node->next;
        delete node;
        node = next;
    }
    Attributes attributes{};
    for (int i = 0; i < 8; ++i)
        attributes[static_cast<std::size_t>(i)] = record.attributes[i];
    return attributes;
}

}  // namespace loading
