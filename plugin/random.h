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

#if defined(_WIN32)
// The system TLS slot that holds every thread's state (plugin/random.cpp). TakeStateSlot takes
// one unless the module holds one already and says whether it holds one; GiveBackStateSlot
// frees it. Called by the entry function under the loader lock, and once at start-up.
bool TakeStateSlot();
void GiveBackStateSlot();
bool HasStateSlot();
#else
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

#if !defined(_WIN32)
inline RandomContext::RandomContext() {
    const random_detail::State& thread = random_detail::t_state;
    state = thread.seeded ? thread.value : random_detail::SeedFromClock();
}

inline RandomContext::~RandomContext() {
    random_detail::t_state.value = static_cast<std::uint32_t>(state);
}
#endif
