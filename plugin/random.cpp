/*
 * Out-of-line half of the random source: a clock seed prefers the environment's value, and a draw
 * loads the state, steps it, stores it, then derives its output.
 */
#include "plugin/random.h"

#include <ctime>

#include "plugin/seed_override.h"

using random_detail::LoadState;
using random_detail::Output;
using random_detail::Step;
using random_detail::StoreState;

std::uint32_t ClockSeed() {
    std::uint32_t seed = 0;
    if (seed_override::SeedFromEnvironment(seed)) return seed;
    return static_cast<std::uint32_t>(std::time(nullptr));
}

void SeedRandom(std::uint32_t seed) {
    random_detail::SeedState(seed);
}

int NextRandom() {
    const std::uint32_t state = Step(LoadState());
    StoreState(state);
    return Output(state);
}
