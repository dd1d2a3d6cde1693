/*
 * Runs generators and their hand-written floors from equal random states, compares what they leave
 * behind, and times the two. A FloorCase row carries everything one comparison needs: the seed,
 * the expected class title and both floors. FloorFollowsCall checks the fixed floor on that seed,
 * while RealUseStates gathers start states on which PathFloorFollowsCalls checks the path floor.
 * TimeBatch and TimeMixedBatch check nothing themselves, so a floor has to be confirmed before its
 * times mean anything.
 */
#include "bench/floor_run.h"

#include <chrono>
#include <cstddef>
#include <cstring>

#include "bench/floor.h"
#include "tests/support/reference_random.h"
#include "vocabulary/monster_classes.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

std::uint32_t MonsterSeed(int low, int high) {
    return reference::SeedForClassRoll(low, high);
}

// What one call left: the record, its notes' bytes in order, and the thread's state after it.
struct Outcome {
    Record record;
    std::string notes;
    std::uint32_t state;
};

// The rules are reset and the state seeded before every call, so two runs with one seed start
// alike. The state is read straight after the call, before anything else could draw.
Outcome Run(void (*call)(Record&), std::uint32_t seed, const Hooks& hooks) {
    Outcome outcome{FreshRecord(), {}, 0};
    hooks.reset_rules();
    hooks.seed(seed);
    call(outcome.record);
    outcome.state = hooks.state();
    // Copies all bytes of each entry, so text left behind a NUL counts as a difference too.
    for (const SpecNode* node = outcome.record.notes; node != nullptr; node = node->next)
        outcome.notes.append(reinterpret_cast<const char*>(&node->data), sizeof node->data);
    // The bytes are already copied; the returned record holds a null notes pointer and owns no
    // nodes.
    ReleaseNotes(outcome.record);
    return outcome;
}

double Nanoseconds(Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count();
}

}  // namespace

std::span<const FloorCase> FloorCases() {
    // Made at the first call, so that benchmarks registered while the program starts see them.
    static const std::vector<FloorCase> cases = [] {
        std::vector<FloorCase> made = {
            {"human", Kind::human, 1, nullptr, bench_floor::HumanFloor,
             bench_floor::HumanPathFloor},
            {"predator", Kind::predator, 1, nullptr, bench_floor::PredatorFloor,
             bench_floor::PredatorPathFloor},
        };
        for (std::size_t i = 0; i < vocabulary::kMonsterClasses.size(); ++i) {
            const vocabulary::MonsterClass& row = vocabulary::kMonsterClasses[i];
            // Only the title's pointer is kept, so it must be NUL-terminated for HasClass. A class
            // without a floor gets null here, which FloorFollowsCall reports.
            made.push_back({"monster/" + std::string(row.key), Kind::monster,
                            MonsterSeed(vocabulary::FirstRoll(i), row.last_roll), row.title.data(),
                            bench_floor::FloorOfClass(row.key), bench_floor::MonsterPathFloor});
        }
        return made;
    }();
    return cases;
}

Record FreshRecord() {
    Record record{};
    record.bonus_input_a = 1;
    record.bonus_input_b = 2;
    return record;
}

// Returns the number of nodes freed, 0 for an empty list. Clearing the pointer makes a second call
// harmless.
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

namespace {

bool HasClass(const FloorCase& c, const Record& record) {
    return c.class_title == nullptr ||
           std::strncmp(record.class_name, c.class_title, sizeof record.class_name) == 0;
}

// Why the floor's outcome differs from the call's; null if it does not.
const char* Difference(const Outcome& call, const Outcome& floor) {
    // Stops before the notes pointer, since the lists are compared by content below.
    if (std::memcmp(&call.record, &floor.record, offsetof(Record, notes)) != 0)
        return "the floor's record differs from the call's";
    if (call.notes != floor.notes) return "the floor's notes differ from the call's";
    // Catches a roll that one side draws and the other omits, even when its value is never stored.
    if (call.state != floor.state) return "the floor drew another number of times";
    return nullptr;
}

}  // namespace

bool FloorFollowsCall(const FloorCase& c, GeneratorFunction generate, const Hooks& hooks,
                      std::string& why) {
    // Must come before the runs, which would call through the null pointer.
    if (c.floor == nullptr) {
        why = "no floor for this class (bench/floor.cpp)";
        return false;
    }
    const Outcome call = Run(generate, c.seed, hooks);
    const Outcome floor = Run(c.floor, c.seed, hooks);
    if (!HasClass(c, call.record)) {
        why = "the seed did not roll the class";
        return false;
    }
    if (const char* difference = Difference(call, floor)) {
        why = difference;
        return false;
    }
    return true;
}

// Seeds once and lets each call continue from the state the last one left. A class rolled on 8 to
// 10 of a d20 keeps about 3 calls in 20, so 30 states take roughly 200 calls.
std::vector<std::uint32_t> RealUseStates(const FloorCase& c, GeneratorFunction generate,
                                         const Hooks& hooks, int count) {
    std::vector<std::uint32_t> states;
    Record record = FreshRecord();
    hooks.seed(1);
    while (states.size() < static_cast<std::size_t>(count)) {
        const std::uint32_t before = hooks.state();
        generate(record);
        if (HasClass(c, record)) states.push_back(before);
        ReleaseNotes(record);
    }
    return states;
}

bool PathFloorFollowsCalls(const FloorCase& c, GeneratorFunction generate, const Hooks& hooks,
                           const std::vector<std::uint32_t>& states, std::string& why) {
    for (const std::uint32_t state : states) {
        const Outcome call = Run(generate, state, hooks);
        const Outcome floor = Run(c.path_floor, state, hooks);
        if (const char* difference = Difference(call, floor)) {
            why = std::string(difference) + " from state " + std::to_string(state);
            return false;
        }
    }
    return true;
}

MixedTimes TimeMixedBatch(const FloorCase& c, GeneratorFunction generate, const Hooks& hooks,
                          const std::vector<std::uint32_t>& states, std::size_t& next) {
    Record records[kMixedBatch];
    for (Record& record : records)
        record = FreshRecord();
    std::uint32_t batch_states[kMixedBatch];
    for (std::uint32_t& state : batch_states) {
        // Needs a non-empty list and next below its size. With 3 states and next at 2, this takes
        // the last one and wraps to 0.
        state = states[next];
        next = next + 1 == states.size() ? 0 : next + 1;
    }
    const auto calls = [&](void (*call)(Record&)) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kMixedBatch; ++i) {
            hooks.seed(batch_states[i]);
            call(records[i]);
        }
        return Nanoseconds(Clock::now() - start);
    };
    const auto releases = [&] {
        const Clock::time_point start = Clock::now();
        for (Record& record : records)
            ReleaseNotes(record);
        return Nanoseconds(Clock::now() - start);
    };
    MixedTimes times{};
    times.generator_ns = calls(generate);
    // The generator's lists must go before the floor reuses the records, as each call overwrites
    // the notes pointer.
    times.release_ns = releases();
    times.floor_ns = calls(c.path_floor);
    times.floor_release_ns = releases();
    return times;
}

// Returns totals for all calls, with seeding and release included on both sides.
BatchTimes TimeBatch(const FloorCase& c, GeneratorFunction generate, const Hooks& hooks,
                     int calls) {
    Record record = FreshRecord();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < calls; ++i) {
        hooks.seed(c.seed);
        generate(record);
        ReleaseNotes(record);
    }
    const Clock::time_point middle = Clock::now();
    for (int i = 0; i < calls; ++i) {
        hooks.seed(c.seed);
        c.floor(record);
        ReleaseNotes(record);
    }
    const Clock::time_point end = Clock::now();
    return {Nanoseconds(middle - start), Nanoseconds(end - middle)};
}

}  // namespace bench
