/*
 * Replays a seed's sequence against three live draws to locate the thread, and frees note lists.
 */
#include "bench/reference.h"

#include "plugin/random.h"

namespace bench {

int DrawsSince(std::uint32_t seed, int limit) {
    // Braced initialisers run left to right, so next[] keeps the draw order.
    const int next[3] = {NextRandom(), NextRandom(), NextRandom()};
    std::uint32_t state = seed;
    // Tries offsets 0 to limit inclusive; 0 means the three draws were the seed's first.
    for (int drawn = 0; drawn <= limit; ++drawn) {
        std::uint32_t probe = state;
        bool match = true;
        for (int output : next) {
            probe = Step(probe);
            if (Output(probe) != output) {
                match = false;
                break;
            }
        }
        if (match) return drawn;
        state = Step(state);
    }
    return -1;
}

int ReleaseNotes(Record& record) {
    int released = 0;
    for (SpecNode* node = record.notes; node != nullptr;) {
        // Read before the delete, which ends the node's life.
        SpecNode* next = node->next;
        delete node;
        node = next;
        ++released;
    }
    // A second call then finds an empty list and returns 0.
    record.notes = nullptr;
    return released;
}

}  // namespace bench
