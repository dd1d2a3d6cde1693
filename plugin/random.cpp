#include "plugin/random.h"

#include <ctime>

namespace {

struct RandomState {
    std::uint32_t value;
    bool seeded;
};

// Constant-initialised, so access needs no guard.
thread_local RandomState t_random = {1, false};

constexpr std::uint32_t kMultiplier = 22695477u;

inline std::uint32_t Step(std::uint32_t state) { return state * kMultiplier + 1u; }

inline int Output(std::uint32_t state) { return static_cast<int>((state >> 16) & 0x7FFFu); }

// The calling thread's state, seeded from the clock where the platform cannot seed it earlier.
inline RandomState& ThreadState() {
    RandomState& state = t_random;
#if !defined(_WIN32)
    if (!state.seeded) {
        state.value = static_cast<std::uint32_t>(std::time(nullptr));
        state.seeded = true;
    }
#endif
    return state;
}

}  // namespace

void SeedRandom(std::uint32_t seed) {
    t_random.value = seed;
    t_random.seeded = true;
}

int NextRandom() {
    RandomState& state = ThreadState();
    state.value = Step(state.value);
    return Output(state.value);
}

int Roll(int count, int sides, int add, int multiplier, int post) {
    if (sides == 0) return 0;
    RandomState& state = ThreadState();
    std::uint32_t value = state.value;
    std::uint32_t sum = 0;
    for (int i = 0; i < count; ++i) {
        value = Step(value);
        sum += static_cast<std::uint32_t>(Output(value) % sides + 1);
    }
    state.value = value;
    const std::uint32_t total =
        (static_cast<std::uint32_t>(add) + sum) * static_cast<std::uint32_t>(multiplier) +
        static_cast<std::uint32_t>(post);
    return static_cast<int>(total);
}
