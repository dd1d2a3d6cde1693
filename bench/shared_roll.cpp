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
    return roll_calls::WithDice(
        dice, [calls](auto n) { return ContextCalls<decltype(n)::value>(calls); });
}

int SharedBareCalls(std::uint32_t& state, int calls, int dice) {
    return roll_calls::WithDice(
        dice, [&state, calls](auto n) { return BareCalls<decltype(n)::value>(state, calls); });
}

void SharedSeed(std::uint32_t seed) {
    SeedRandom(seed);
}
