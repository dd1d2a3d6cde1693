#include "bench/reference.h"

#include "plugin/random.h"

namespace bench {

int DrawsSince(std::uint32_t seed, int limit) {
    const int next[3] = {NextRandom(), NextRandom(), NextRandom()};
    std::uint32_t state = seed;
    for (int drawn = 0; drawn <= limit; ++drawn) {
        std::uint32_t probe = state;
        bool match = true;
        for (int output : next) {
            probe = LcgStep(probe);
            if (LcgOutput(probe) != output) {
                match = false;
                break;
            }
        }
        if (match) return drawn;
        state = LcgStep(state);
    }
    return -1;
}

std::uint32_t SeedForRoll(int draw, int sides, int low, int high) {
    for (std::uint32_t seed = 1;; ++seed) {
        std::uint32_t state = seed;
        for (int i = 0; i < draw; ++i)
            state = LcgStep(state);
        const int roll = LcgOutput(state) % sides + 1;
        if (roll >= low && roll <= high) return seed;
    }
}

int ReleaseNotes(Record& record) {
    int released = 0;
    for (SpecNode* node = record.notes; node != nullptr;) {
        SpecNode* next = node->next;
        delete node;
        node = next;
        ++released;
    }
    record.notes = nullptr;
    return released;
}

}  // namespace bench
