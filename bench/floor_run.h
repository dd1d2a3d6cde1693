// The benchmark cases and how a generator is timed against its floor, without Google Benchmark,
// so that the Linux benchmark program and the Windows one (bench/windows_bench.cpp) share them.
// One thread at a time: the hooks reach the calling thread's random state and the null rules
// library's call count.
#pragma once

#include <varnsgen/record.h>
#include <varnsgen/varnsgen.h>

#include <cstdint>
#include <string>

namespace bench {

enum class Kind { human, predator, monster };

// A generator call that always takes one path: its generator, the seed it is reseeded with
// before every call, the class title a monster case must write (null otherwise) and its floor.
struct FloorCase {
    const char* name;
    Kind kind;
    std::uint32_t seed;
    const char* class_title;
    void (*floor)(Record&);
};

// The nine cases: human, predator, then the monster's seven classes.
constexpr int kFloorCases = 9;
const FloorCase* FloorCases();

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
BatchTimes TimeBatch(const FloorCase& c, GeneratorFunction generate, const Hooks& hooks, int calls);

}  // namespace bench
