// The plug-in's random source and dice roller.
//
// One linear congruential state per thread (state = state * 22695477 + 1 mod 2^32, output bits
// 16 to 30), so calls on different threads never disturb each other's sequences. A thread that
// was never seeded draws from state 1; on Linux, which does not tell a library about new
// threads, a thread that draws before it was seeded is seeded from the clock at its first draw.
// "From the clock" means ClockSeed(): time(), unless VARNSGEN_SEED overrides it.
// Every function here touches only the calling thread's state.
#pragma once

#include <cstdint>

// Sets the calling thread's state to `seed`.
void SeedRandom(std::uint32_t seed);

// The seed wherever the plug-in seeds a thread from the clock: the value of the environment
// variable VARNSGEN_SEED when it is a valid seed (plugin/seed_override.h), else time() in whole
// seconds. Reads the environment on every call; touches no random state.
std::uint32_t ClockSeed();

// Advances the calling thread's state and returns bits 16 to 30 of the new state (0 to 32767).
int NextRandom();

// Rolls `count` dice of `sides` sides and returns (add + sum) * multiplier + post, wrapping
// around in two's complement instead of overflowing. Draws exactly one number per die, in die
// order: none when `sides` is 0 (the result is then 0) or `count` is 0 or less. A die shows
// (r % sides) + 1 with a truncating remainder, so negative sides roll like positive ones.
int Roll(int count, int sides, int add, int multiplier, int post);

// What follows lets Roll inline where the platform's thread-local storage allows it, so that a
// die of constant sides costs a multiplication rather than a division. Not for callers.
namespace random_detail {

inline std::uint32_t Step(std::uint32_t state) {
    return state * 22695477u + 1u;
}

inline int Output(std::uint32_t state) {
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

// The one dice loop: rolls on `state` in place.
inline int RollOn(std::uint32_t& state, int count, int sides, int add, int multiplier, int post) {
    std::uint32_t value = state;
    std::uint32_t sum = 0;
    for (int i = 0; i < count; ++i) {
        value = Step(value);
        sum += static_cast<std::uint32_t>(Output(value) % sides + 1);
    }
    state = value;
    return static_cast<int>((static_cast<std::uint32_t>(add) + sum) *
                                static_cast<std::uint32_t>(multiplier) +
                            static_cast<std::uint32_t>(post));
}

#if !defined(_WIN32)
struct State {
    std::uint32_t value;
    bool seeded;
};

// The calling thread's state; initial-exec, so even the shared library reaches it through the
// thread pointer without a call.
extern constinit thread_local State t_state __attribute__((tls_model("initial-exec")));

// Seeds the calling thread from ClockSeed() and returns the new state.
[[gnu::cold]] std::uint32_t SeedFromClock();
#endif

}  // namespace random_detail

#if !defined(_WIN32)
inline int Roll(int count, int sides, int add, int multiplier, int post) {
    if (sides == 0) return 0;
    random_detail::State& state = random_detail::t_state;
    std::uint32_t value = state.seeded ? state.value : random_detail::SeedFromClock();
    const int result = random_detail::RollOn(value, count, sides, add, multiplier, post);
    state.value = value;
    return result;
}
#endif
