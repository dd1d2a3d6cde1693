// Roll as the shared plug-in runs it: this library builds the random source the way
// libvarnsgen.so does (position-independent, dynamic TLS through TLS descriptors), so its rolls
// pay the library's thread-local access, which a program that links the objects itself has
// relaxed away. Both loops run here, behind one call each, on arguments the compiler cannot see.
#include "bench/shared_roll.h"

#include <cstdint>

#include "plugin/random.h"

int SharedRolls(int calls, int count, int sides, int add, int multiplier, int post) {
    int sum = 0;
    for (int i = 0; i < calls; ++i)
        sum += Roll(count, sides, add, multiplier, post);
    return sum;
}

int SharedBareRolls(std::uint32_t& state, int calls, int count, int sides, int add, int multiplier,
                    int post) {
    int sum = 0;
    std::uint32_t value = state;
    for (int i = 0; i < calls; ++i) {
        std::uint32_t dice = 0;
        for (int d = 0; d < count; ++d) {
            value = random_detail::Step(value);
            dice += static_cast<std::uint32_t>(random_detail::Output(value) % sides + 1);
        }
        sum += static_cast<int>((static_cast<std::uint32_t>(add) + dice) *
                                    static_cast<std::uint32_t>(multiplier) +
                                static_cast<std::uint32_t>(post));
    }
    state = value;
    return sum;
}

void SharedSeed(std::uint32_t seed) {
    SeedRandom(seed);
}
