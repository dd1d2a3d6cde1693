// The benchmark cases and how a generator is timed against its floor, without Google Benchmark,
// so that the Linux benchmark program and the Windows one (bench/windows_bench.cpp) share them.
// One thread at a time: the hooks reach the calling thread's random state and the null rules
// library's call count.
#pragma once

#include <varnsgen/record.h>
#include <varnsgen/varnsgen.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bench {

enum class Kind { human, predator, monster };

// A generator call that always takes one path: its generator, the seed it is reseeded with
// before every call, the class title a monster case must write (null otherwise) and its floor.
struct FloorCase {
    std::string name;
    Kind kind;
    std::uint32_t seed;
    const char* class_title;
    void (*floor)(Record&);       // for the seed's path alone; null for a class without one
    void (*path_floor)(Record&);  // for any state's path (the real-use cases)
};

// The cases: human, predator, then each monster class of the vocabulary
// (vocabulary/monster_classes.h).
std::span<const FloorCase> FloorCases();

// What the timing needs from the platform: seeding the calling thread's state and reading it, and
// starting the null rules library's texts afresh (bench/null_rules.h).
struct Hooks {
    void (*seed)(std::uint32_t);
    std::uint32_t (*state)();
    void (*reset_rules)();
};

#if !defined(_WIN32)
// The generator of a kind, as linked into the benchmark program.
inline GeneratorFunction LinkedGenerator(Kind kind) {
    switch (kind) {
        case Kind::human:
            return MakeHumanRCC;
        case Kind::predator:
            return MakePredator;
        case Kind::monster:
            break;
    }
    return MakeIntelligentMonster;
}
#endif

Record FreshRecord();

// Deletes every node that `record.notes` leads to, as a host does; returns how many there were.
int ReleaseNotes(Record& record);

// Whether the floor did what the generator call does: the same record bytes, the same notes
// byte for byte and the same draws, from the same seed. Otherwise says why in `why`.
bool FloorFollowsCall(const FloorCase& c, GeneratorFunction generate, const Hooks& hooks,
                      std::string& why);

// `calls` generator calls, then `calls` floor calls, each reseeded and its notes released after
// it; the time each took, in nanoseconds.
struct BatchTimes {
    double generator_ns;
    double floor_ns;
};
// Adds each of `times` to its own in `sum`, for the totals of a run of batches.
inline BatchTimes& operator+=(BatchTimes& sum, const BatchTimes& times) {
    sum.generator_ns += times.generator_ns;
    sum.floor_ns += times.floor_ns;
    return sum;
}
BatchTimes TimeBatch(const FloorCase& c, GeneratorFunction generate, const Hooks& hooks, int calls);

// The real-use cases: the states that the thread's state holds before each call of a run of
// `generate` from seed 1, on the null rules; for a monster class, those of the calls that rolled
// the class. The first `count` of them.
std::vector<std::uint32_t> RealUseStates(const FloorCase& c, GeneratorFunction generate,
                                         const Hooks& hooks, int count);

// How many real-use states a mixed-seed benchmark cycles through, on Linux and Windows alike.
inline constexpr int kRealUseStates = 4096;

// Whether the path floor did what the call does from every one of `states` (as FloorFollowsCall);
// otherwise says from which state it did not, and why.
bool PathFloorFollowsCalls(const FloorCase& c, GeneratorFunction generate, const Hooks& hooks,
                           const std::vector<std::uint32_t>& states, std::string& why);

// One batch of the real-use case: `kMixedBatch` generator calls, each from the next of `states`
// (cycled from `next`), then their releases, then as many path floor calls from the same states,
// then theirs; each of the four timed on its own. Advances `next`.
constexpr int kMixedBatch = 16;
struct MixedTimes {
    double generator_ns;
    double floor_ns;
    double release_ns;  // the generator's notes
    double floor_release_ns;
};
// Adds each of `times` to its own in `sum`, as for BatchTimes.
inline MixedTimes& operator+=(MixedTimes& sum, const MixedTimes& times) {
    sum.generator_ns += times.generator_ns;
    sum.floor_ns += times.floor_ns;
    sum.release_ns += times.release_ns;
    sum.floor_release_ns += times.floor_release_ns;
    return sum;
}
MixedTimes TimeMixedBatch(const FloorCase& c, GeneratorFunction generate, const Hooks& hooks,
                          const std::vector<std::uint32_t>& states, std::size_t& next);

}  // namespace bench
