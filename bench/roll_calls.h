// What Random/Roll and Random/RollShared time (bench/random_bench.cpp, bench/shared_roll.cpp):
// the rolls of a generator call, with the generators' constant sides. A call makes its
// RandomContext (one read of the thread's state), rolls kRollsPerCall times Roll(random, kDice, 6,
// 1, 1, 0) and stores the state back; the bare call makes the same rolls (Roll's own dice loop,
// random_detail::RollOn) on a local state, with no thread-local access, so the two differ by the
// state's access alone. Internal to the benchmarks.
#pragma once

#include <cstdint>
#include <type_traits>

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
    for (int i = 0; i < kRollsPerCall; ++i)
        sum += random_detail::RollOn(state, kDice, 6, 1, 1, 0);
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

// `call` with the dice of a roll as the benchmarks' argument gives them, as a constant
// (std::integral_constant<int, N>): N is 1 to 4, or 8 for any other count.
template <typename Call>
inline auto WithDice(int dice, Call call) {
    switch (dice) {
        case 1:
            return call(std::integral_constant<int, 1>{});
        case 2:
            return call(std::integral_constant<int, 2>{});
        case 3:
            return call(std::integral_constant<int, 3>{});
        case 4:
            return call(std::integral_constant<int, 4>{});
    }
    return call(std::integral_constant<int, 8>{});
}

}  // namespace roll_calls
