// What Random/Roll and Random/RollShared time (bench/random_bench.cpp, bench/shared_roll.cpp):
// the rolls of a generator call, with the generators' constant sides. A call makes its
// RandomContext (one read of the thread's state), rolls kRollsPerCall times Roll(random, kDice, 6,
// 1, 1, 0) and stores the state back; the bare call makes the same rolls on a local state, with no
// thread-local access. Internal to the benchmarks.
#pragma once

#include <cstdint>

#include "plugin/random.h"

namespace roll_calls {

constexpr int kRollsPerCall = 16;  // about a generator call's (the human makes 19)

template <int kDice>
inline int ContextCall() {
    RandomContext random;
    int sum = 0;
    for (int i = 0; i < kRollsPerCall; ++i)
        sum += Roll(random, kDice, 6, 1, 1, 0);
    return sum;
}

template <int kDice>
inline int BareCall(std::uint32_t& state) {
    int sum = 0;
    for (int i = 0; i < kRollsPerCall; ++i) {
        std::uint32_t dice = 0;
        for (int d = 0; d < kDice; ++d) {
            state = state * 22695477u + 1u;
            dice += static_cast<std::uint32_t>(static_cast<int>((state >> 16) & 0x7FFFu) % 6 + 1);
        }
        sum += static_cast<int>(dice + 1u);
    }
    return sum;
}

// `calls` calls with kDice dice per roll, as the benchmark's argument picks them.
template <typename Call>
inline int Calls(int calls, Call call) {
    int sum = 0;
    for (int i = 0; i < calls; ++i)
        sum += call();
    return sum;
}

}  // namespace roll_calls
