#include "plugin/random.h"

#include <ctime>

#if defined(_WIN32)
#include <windows.h>

#include <cstdint>
#endif

namespace {

constexpr std::uint32_t kMultiplier = 22695477u;

inline std::uint32_t Step(std::uint32_t state) { return state * kMultiplier + 1u; }

inline int Output(std::uint32_t state) { return static_cast<int>((state >> 16) & 0x7FFFu); }

#if defined(_WIN32)
// Windows keeps the state in a slot of the system's thread-local storage, not in a C++
// thread_local: the compiler's thread_local lives in blocks that the thread library makes on
// first use, so a seed written at a thread attach was lost once the thread library started its
// own thread (std::thread), and making the block needs the heap. The slot holds state ^ 1, so a
// slot that nobody wrote (0) reads as state 1. The slot index is taken once per process.
inline DWORD StateSlot() {
    static const DWORD slot = TlsAlloc();
    return slot;
}

inline std::uint32_t LoadState() {
    const auto stored = reinterpret_cast<std::uintptr_t>(TlsGetValue(StateSlot()));
    return static_cast<std::uint32_t>(stored) ^ 1u;
}

inline void StoreState(std::uint32_t state) {
    TlsSetValue(StateSlot(), reinterpret_cast<void*>(static_cast<std::uintptr_t>(state ^ 1u)));
}
#else
struct RandomState {
    std::uint32_t value;
    bool seeded;
};

// Constant-initialised, so access needs no guard. Initial-exec: reached through the thread
// pointer, without a call, in the shared library too.
__attribute__((tls_model("initial-exec"))) thread_local RandomState t_random = {1, false};

// Linux does not tell the library about new threads, so a thread that was never seeded is
// seeded from the clock at its first draw. Out of line, so the draws themselves make no call.
[[gnu::noinline, gnu::cold]] std::uint32_t SeedFromClock() {
    t_random.value = static_cast<std::uint32_t>(std::time(nullptr));
    t_random.seeded = true;
    return t_random.value;
}

// The calling thread's state.
inline std::uint32_t LoadState() {
    const RandomState& state = t_random;
    return state.seeded ? state.value : SeedFromClock();
}

// After a draw LoadState has seeded the thread already, so only the value changes.
inline void StoreState(std::uint32_t state) { t_random.value = state; }

int SeedAndRoll(int count, int sides, int add, int multiplier, int post);
#endif

}  // namespace

void SeedRandom(std::uint32_t seed) {
    StoreState(seed);
#if !defined(_WIN32)
    t_random.seeded = true;
#endif
}

int NextRandom() {
    const std::uint32_t state = Step(LoadState());
    StoreState(state);
    return Output(state);
}

int Roll(int count, int sides, int add, int multiplier, int post) {
    if (sides == 0) return 0;
#if !defined(_WIN32)
    // A thread's first draw rolls by way of SeedAndRoll, so that this path makes no call.
    if (!t_random.seeded) return SeedAndRoll(count, sides, add, multiplier, post);
#endif
    std::uint32_t value = LoadState();
    std::uint32_t sum = 0;
    for (int i = 0; i < count; ++i) {
        value = Step(value);
        sum += static_cast<std::uint32_t>(Output(value) % sides + 1);
    }
    StoreState(value);
    const std::uint32_t total =
        (static_cast<std::uint32_t>(add) + sum) * static_cast<std::uint32_t>(multiplier) +
        static_cast<std::uint32_t>(post);
    return static_cast<int>(total);
}

#if !defined(_WIN32)
namespace {

// Seeds the calling thread from the clock, then rolls.
[[gnu::noinline, gnu::cold]] int SeedAndRoll(int count, int sides, int add, int multiplier,
                                             int post) {
    SeedFromClock();
    return Roll(count, sides, add, multiplier, post);
}

}  // namespace
#endif
