// The plug-in's platform code for POSIX systems (Linux), chosen by the build (plugin/windows/
// is the other): the calling thread's roll state, the entry function's calling convention, the
// thread's last-error value (none here) and reading the seed variable. Every function touches
// only the calling thread's state.
#pragma once

#include <cstdint>
#include <cstdlib>

// The calling convention of DllEntryPoint (plugin/entry.h): the default one here.
#define VARNSGEN_STDCALL

namespace random_detail {

struct State {
    std::uint32_t value;
    bool seeded;
};

// The calling thread's state. No TLS model is forced: the plug-in's own code is
// position-independent and so reaches it through dynamic TLS (with TLS descriptors where the
// compiler has them, plugin/CMakeLists.txt), and the library needs no room in the static TLS
// block when a host dlopens it after neighbours have used that room up; code of a program that
// links these objects itself (tests, benchmarks) reaches it through the thread pointer.
extern constinit thread_local State t_state;

// Seeds the calling thread from ClockSeed() and returns the new state.
[[gnu::cold]] std::uint32_t SeedFromClock();

// The roll state interface (plugin/random.h builds on it), inline here so that a roll costs no
// call. LoadState gives the calling thread's state, seeding a thread that never was from the
// clock first (Linux does not tell a library about new threads); StoreState keeps a new one;
// SeedState sets it as seeded.
inline std::uint32_t LoadState() {
    const State& state = t_state;
    return state.seeded ? state.value : SeedFromClock();
}

inline void StoreState(std::uint32_t value) {
    t_state.value = value;
}

inline void SeedState(std::uint32_t seed) {
    t_state.value = seed;
    t_state.seeded = true;
}

}  // namespace random_detail

namespace varnsgen {

// The generators keep the calling thread's last-error value (plugin/windows/platform.h); there is
// none here, so this is an empty object.
struct KeepLastError {
    KeepLastError() = default;
    KeepLastError(const KeepLastError&) = delete;
    KeepLastError& operator=(const KeepLastError&) = delete;
};

}  // namespace varnsgen

namespace seed_override {

// The seed variable's value (plugin/seed_override.h), or null where it is not set: getenv, which
// a concurrent setenv must not race. `buffer` is not needed here.
inline const char* ReadVariable(const char* name, char (&/*buffer*/)[12]) {
    return std::getenv(name);
}

}  // namespace seed_override
