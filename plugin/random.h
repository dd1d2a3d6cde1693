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

// The calling thread's roll state, LoadState, StoreState and SeedState in namespace
// random_detail, and KeepLastError: plugin/posix/platform.h or plugin/windows/platform.h, as the
// build chooses (it puts that folder on the include path).
#include "platform.h"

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

// What follows lets Roll inline, so that a die of constant sides costs a multiplication rather
// than a division (and, where the platform's state is inline, no call). Not for callers.
namespace random_detail {

// The state's multiplier: each step is state * kMultiplier + 1 (mod 2^32).
inline constexpr std::uint32_t kMultiplier = 22695477u;

constexpr std::uint32_t Step(std::uint32_t state) {
    return state * kMultiplier + 1u;
}

// The jump of k steps: the state after k steps is a^k * s + c_k (mod 2^32), a = kMultiplier, so
// a die k steps ahead is computed from a run's first state at once (generators/steps.h, the
// benchmark floors) rather than each step waiting for the one before.
struct Jump {
    std::uint32_t multiplier;  // a^k
    std::uint32_t increment;   // c_k = a^(k-1) + ... + a + 1
};

// The jump of `steps` steps of Step.
constexpr Jump JumpOf(int steps) {
    Jump jump{1u, 0u};
    for (int i = 0; i < steps; ++i)
        jump = {jump.multiplier * kMultiplier, Step(jump.increment)};
    return jump;
}

// The state `jump`'s steps after `state`.
constexpr std::uint32_t JumpFrom(std::uint32_t state, Jump jump) {
    return state * jump.multiplier + jump.increment;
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

}  // namespace random_detail

inline int Roll(int count, int sides, int add, int multiplier, int post) {
    if (sides == 0) return 0;
    std::uint32_t value = random_detail::LoadState();
    const int result = random_detail::RollOn(value, count, sides, add, multiplier, post);
    random_detail::StoreState(value);
    return result;
}

// A generator call's hold on the calling thread's random state: made right before the call's
// first roll, it takes the state into itself once (on Linux, a thread that was never seeded is
// seeded from the clock here, where that first roll would have seeded it); destroyed at the end,
// also when an exception leaves the call, it stores the state back once, so every number drawn
// stays drawn. In between the call rolls on it with Roll(random, ...), which draws exactly what
// Roll(...) would, with no thread-local lookup per roll. One per generator call, on the calling
// thread; while it lives nothing else on that thread may draw from the state (the monster hands
// its own to the predator's steps), and a generator that a rules call re-entered on the same
// thread would have its draws overwritten when the outer call stores back.
struct RandomContext {
    RandomContext();
    ~RandomContext();
    RandomContext(const RandomContext&) = delete;
    RandomContext& operator=(const RandomContext&) = delete;

    // The state in the low 32 bits. 64 bits wide so that the record's int fields, which the
    // steps write between rolls, cannot alias it and it stays in a register between them.
    std::uint64_t state;
};

// Roll(count, sides, add, multiplier, post) on the call's state: the same result and draws.
inline int Roll(RandomContext& random, int count, int sides, int add, int multiplier, int post) {
    if (sides == 0) return 0;
    auto value = static_cast<std::uint32_t>(random.state);
    const int result = random_detail::RollOn(value, count, sides, add, multiplier, post);
    random.state = value;
    return result;
}

inline RandomContext::RandomContext() : state(random_detail::LoadState()) {}

inline RandomContext::~RandomContext() {
    random_detail::StoreState(static_cast<std::uint32_t>(state));
}
