// Each generator, and each class of the monster, against its floor: the same number of node
// allocations, 272-byte copies and draws (the bare inline step of the generator, the state in a
// local), and nothing else. The generator runs against the rules
// library the program links (the stand-in Common in varnsgen_bench, bench/null_rules.cpp in
// varnsgen_bench_plugin_only); every call is reseeded so it rolls the same class, and its notes
// are released after it. The floor runs interleaved with the generator in batches, so both see
// the same machine; "ratio" is the generator's time over the floor's.
#include <benchmark/benchmark.h>
#include <varnsgen/varnsgen.h>

#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench/counting_new.h"
#include "bench/reference.h"
#include "plugin/random.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Case {
    const char* name;
    GeneratorFunction generate;
    // Monster classes: the 1d20 range of the class roll (the monster's 4th draw) and the title
    // the class writes. Other generators: 0, 0 and null.
    int roll_low;
    int roll_high;
    const char* class_title;
};

const Case kCases[] = {
    {"human", MakeHumanRCC, 0, 0, nullptr},
    {"predator", MakePredator, 0, 0, nullptr},
    {"monster/cyborg", MakeIntelligentMonster, 1, 2, "Demonic TW-Cyborg"},
    {"monster/ley_line_walker", MakeIntelligentMonster, 3, 4, "Monstrous Ley-Line Walker"},
    {"monster/master_psionicist", MakeIntelligentMonster, 5, 7, "Supernatural Master Psionicist"},
    {"monster/demon_mystic", MakeIntelligentMonster, 8, 10, "Intelligent Demon Mystic"},
    {"monster/psionic_mage", MakeIntelligentMonster, 11, 14, "Monstrous Intelligent Psionic Mage"},
    {"monster/predator", MakeIntelligentMonster, 15, 17, "Intelligent Monstrous Predator"},
    {"monster/master_sorcerer", MakeIntelligentMonster, 18, 20, "Monstrous Master Sorcerer"},
};

constexpr int kBatch = 16;    // calls per timed batch
constexpr int kSamples = 64;  // setup calls whose counts the floor replays
constexpr int kMaxNodes = 64;

// What one generator call did.
struct CallCounts {
    int allocations;  // node allocations, released ones included
    int copies;       // entries copied into nodes: every note but the head
    int draws;        // numbers taken from the random source
};

// The floor of a call with these counts: allocate the nodes, copy an entry into all but one,
// draw the numbers, release the nodes. The draws are the generator's bare step on `state`, a
// local of the caller: no call and no thread-local lookup per number.
void Floor(const CallCounts& counts, const SpecData& entry, std::uint32_t& state) {
    std::array<SpecNode*, kMaxNodes> nodes;
    for (int i = 0; i < counts.allocations; ++i) {
        nodes[i] = new SpecNode;
        benchmark::DoNotOptimize(nodes[i]);
    }
    for (int i = 0; i < counts.copies; ++i)
        std::memcpy(&nodes[i]->data, &entry, sizeof entry);
    int sum = 0;
    for (int i = 0; i < counts.draws; ++i) {
        state = bench::Step(state);
        sum += bench::Output(state);
    }
    benchmark::DoNotOptimize(sum);
    for (int i = 0; i < counts.allocations; ++i) {
        benchmark::ClobberMemory();
        delete nodes[i];
    }
}

Record FreshRecord() {
    Record record{};
    record.bonus_input_a = 1;
    record.bonus_input_b = 2;
    return record;
}

void BM_Generator(benchmark::State& state, const Case& c) {
    const std::uint32_t seed =
        c.class_title == nullptr ? 1u : reference::SeedForClassRoll(c.roll_low, c.roll_high);
    Record record = FreshRecord();

    // Learn what the calls do: a setup run of kSamples calls, each counted.
    std::vector<CallCounts> samples;
    double allocations = 0, copies = 0, draws = 0;
    for (int i = 0; i < kSamples; ++i) {
        SeedRandom(seed);
        bench::StartCounting();
        c.generate(record);
        const bench::AllocationCounts counted = bench::StopCounting();
        const int drawn = bench::DrawsSince(seed);
        if (c.class_title != nullptr &&
            std::strncmp(record.class_name, c.class_title, sizeof record.class_name) != 0) {
            state.SkipWithError("the seed did not roll the class");
            bench::ReleaseNotes(record);
            return;
        }
        const int notes = bench::ReleaseNotes(record);
        if (drawn < 0 || counted.allocated > kMaxNodes || notes < 1) {
            state.SkipWithError("could not count what the call did");
            return;
        }
        samples.push_back({counted.allocated, notes - 1, drawn});
        allocations += counted.allocated;
        copies += notes - 1;
        draws += drawn;
    }

    SpecData entry;
    std::memset(&entry, 'x', sizeof entry);
    Clock::duration generator_time{}, floor_time{};
    std::uint32_t floor_state = seed;
    std::size_t sample = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            SeedRandom(seed);
            c.generate(record);
            bench::ReleaseNotes(record);
        }
        const Clock::time_point middle = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            floor_state = seed;
            Floor(samples[sample], entry, floor_state);
            sample = (sample + 1) % samples.size();
        }
        const Clock::time_point end = Clock::now();
        generator_time += middle - start;
        floor_time += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }

    const double calls = static_cast<double>(state.iterations()) * kBatch;
    const double generator_ns = std::chrono::duration<double, std::nano>(generator_time).count();
    const double floor_ns = std::chrono::duration<double, std::nano>(floor_time).count();
    state.SetItemsProcessed(static_cast<std::int64_t>(calls));
    state.counters["call_ns"] = generator_ns / calls;
    state.counters["floor_ns"] = floor_ns / calls;
    state.counters["ratio"] = generator_ns / floor_ns;
    state.counters["allocs"] = allocations / kSamples;
    state.counters["copies"] = copies / kSamples;
    state.counters["draws"] = draws / kSamples;
}

// Registers one benchmark per case; the time column is per batch of kBatch calls.
[[maybe_unused]] const bool kRegistered = [] {
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark((std::string("Generator/") + c.name).c_str(), BM_Generator, c)
            ->UseManualTime();
    }
    return true;
}();

}  // namespace
