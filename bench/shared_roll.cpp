// Rolls as the shared plug-in runs them: this library builds the random source the way
// libvarnsgen.so does (position-independent, dynamic TLS through TLS descriptors), so a call's
// RandomContext pays the library's thread-local access, which a program that links the objects
// itself has relaxed away. Both loops run here, behind one call each.
#include "bench/shared_roll.h"

#include "bench/roll_calls.h"

namespace {

template <int kDice>
int ContextCalls(int calls) {
    return roll_calls::Calls(calls, [] { return roll_calls::ContextCall<kDice>(); });
}

template <int kDice>
int BareCalls(std::uint32_t& state, int calls) {
    return roll_calls::Calls(calls, [&state] { return roll_calls::BareCall<kDice>(state); });
}

}  // namespace

int SharedContextCalls(int calls, int dice) {
    switch (dice) {
        case 1:
            return ContextCalls<1>(calls);
        case 2:
            return ContextCalls<2>(calls);
        case 3:
            return ContextCalls<3>(calls);
        case 4:
            return ContextCalls<4>(calls);
    }
    return ContextCalls<8>(calls);
}

int SharedBareCalls(std::uint32_t& state, int calls, int dice) {
    switch (dice) {
        case 1:
            return BareCalls<1>(state, calls);
        case 2:
            return BareCalls<2>(state, calls);
        case 3:
            return BareCalls<3>(state, calls);
        case 4:
            return BareCalls<4>(state, calls);
    }
    return BareCalls<8>(state, calls);
}

void SharedSeed(std::uint32_t seed) {
    SeedRandom(seed);
}
