// The plug-in's random source worked out independently, for tests and benchmarks: the steps of
// the generator, a counting reference source with the dice of Roll, and seed searches.
// Header-only; every object here is the caller's own, so any thread may use it.
#pragma once

#include <cstdint>

namespace reference {

// state = state * 22695477 + 1 mod 2^32; the output is bits 16 to 30 of the new state.
inline std::uint32_t Step(std::uint32_t state) {
    return state * 22695477u + 1u;
}
inline int Output(std::uint32_t state) {
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

// A reference source that counts its draws.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : state_(seed) {}

    int Next() {
        state_ = Step(state_);
        ++draws_;
        return Output(state_);
    }
    // NdS x M + P with A added before the multiplier; only for the small values the generators
    // roll.
    int Roll(int count, int sides, int add = 0, int multiplier = 1, int post = 0) {
        int sum = 0;
        for (int i = 0; i < count; ++i)
            sum += Next() % sides + 1;
        return (add + sum) * multiplier + post;
    }
    void Skip(int draws) {
        for (int i = 0; i < draws; ++i)
            Next();
    }
    int draws() const { return static_cast<int>(draws_); }

private:
    std::uint32_t state_;
    std::uint32_t draws_ = 0;  // wraps on very long runs instead of overflowing
};

// The first seed, counting up from `from`, for which `wanted(seed)` holds; 0 if none does within
// two million seeds.
template <typename Wanted>
std::uint32_t FindSeed(Wanted wanted, std::uint32_t from = 1) {
    for (std::uint32_t seed = from; seed < from + 2000000u; ++seed) {
        if (wanted(seed)) return seed;
    }
    return 0;
}

// MakeIntelligentMonster's class roll, its 4th draw (after 2d6 and 1d6 x 10), for `seed`.
inline int MonsterClassRoll(std::uint32_t seed) {
    Lcg lcg(seed);
    lcg.Skip(3);
    return lcg.Next() % 20 + 1;
}

// The first seed from `from` on whose class roll lies from `low` to `high`.
inline std::uint32_t SeedForClassRoll(int low, int high, std::uint32_t from = 1) {
    return FindSeed(
        [low, high](std::uint32_t seed) {
            const int roll = MonsterClassRoll(seed);
            return roll >= low && roll <= high;
        },
        from);
}

}  // namespace reference
