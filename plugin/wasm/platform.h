// The plug-in's platform code for a single-threaded host that binds the plug-in statically (the
// WebAssembly build), chosen by the build beside plugin/posix/ and plugin/windows/: one roll
// state for the whole module, seeded from the clock when the module starts, the entry's calling
// convention, no last-error value, and reading the seed variable. The module has one thread;
// its host reseeds the state (plugin/wasm/reseed.h) where a threaded host would start a thread.
#pragma once

#include <cstdint>
#include <cstdlib>

// The calling convention of DllEntryPoint (plugin/entry.h): the default one here.
#define VARNSGEN_STDCALL

namespace random_detail {

// The module's state; seeded at start-up (plugin/wasm/platform.cpp), so it always is.
extern constinit std::uint32_t g_state;

// The roll state interface (plugin/random.h builds on it), inline so that a roll costs no call.
inline std::uint32_t LoadState() {
    return g_state;
}

inline void StoreState(std::uint32_t value) {
    g_state = value;
}

inline void SeedState(std::uint32_t seed) {
    g_state = seed;
}

}  // namespace random_detail

namespace varnsgen {

// No last-error value to keep here: an empty object, as on POSIX.
struct KeepLastError {
    KeepLastError() = default;
    KeepLastError(const KeepLastError&) = delete;
    KeepLastError& operator=(const KeepLastError&) = delete;
};

}  // namespace varnsgen

namespace seed_override {

// The seed variable's value (plugin/seed_override.h), or null where it is not set. `buffer` is
// not needed here.
inline const char* ReadVariable(const char* name, char (&/*buffer*/)[12]) {
    return std::getenv(name);
}

}  // namespace seed_override
