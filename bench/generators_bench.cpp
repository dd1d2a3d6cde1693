// Each generator, and each class of the monster, against its floor (bench/floor.h), on the null
// rules library (bench/null_rules.cpp), so what is measured is the plug-in's own work. Before it
// is timed each floor is checked against its generator call (the same record, notes and draws).
// Every call is reseeded so that it takes its case's path, and its notes are released after it;
// the generator and the floor run interleaved in batches, so both see the same machine. The
// counters: call_ns and floor_ns per call, ratio the generator's time over the floor's; the time
// column is per batch.
//
// RealUse/<case> times the same calls from many states, those before each call of a run from seed
// 1 (for a class, those of its calls), cycled, so every call takes its own path, against the path
// floors, each checked against its call from every state first. The notes are released outside
// the timed calls on both sides; release_ns is the generator's release per call, timed apart.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/floor_run.h"
#include "bench/null_rules.h"
#include "plugin/random.h"

namespace {

constexpr int kBatch = 16;  // calls per timed batch, each for the generator and the floor

const bench::Hooks kHooks = {
    SeedRandom,
    [] { return random_detail::t_state.value; },
    ResetNullRules,
};

void BM_Generator(benchmark::State& state, const bench::FloorCase& c) {
    const GeneratorFunction generate = bench::LinkedGenerator(c.kind);
    std::string why;
    if (!bench::FloorFollowsCall(c, generate, kHooks, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    bench::BatchTimes sum{};
    for (auto _ : state) {
        const bench::BatchTimes times = bench::TimeBatch(c, generate, kHooks, kBatch);
        sum += times;
        state.SetIterationTime(times.generator_ns * 1e-9);
    }
    const double calls = static_cast<double>(state.iterations()) * kBatch;
    state.SetItemsProcessed(static_cast<std::int64_t>(calls));
    state.counters["call_ns"] = sum.generator_ns / calls;
    state.counters["floor_ns"] = sum.floor_ns / calls;
    state.counters["ratio"] = sum.generator_ns / sum.floor_ns;
}

void BM_RealUse(benchmark::State& state, const bench::FloorCase& c) {
    const GeneratorFunction generate = bench::LinkedGenerator(c.kind);
    const std::vector<std::uint32_t> states =
        bench::RealUseStates(c, generate, kHooks, bench::kRealUseStates);
    std::string why;
    if (!bench::PathFloorFollowsCalls(c, generate, kHooks, states, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    bench::MixedTimes sum{};
    std::size_t next = 0;
    for (auto _ : state) {
        const bench::MixedTimes times = bench::TimeMixedBatch(c, generate, kHooks, states, next);
        sum += times;
        state.SetIterationTime(times.generator_ns * 1e-9);
    }
    const double calls = static_cast<double>(state.iterations()) * bench::kMixedBatch;
    state.SetItemsProcessed(static_cast<std::int64_t>(calls));
    state.counters["call_ns"] = sum.generator_ns / calls;
    state.counters["floor_ns"] = sum.floor_ns / calls;
    state.counters["ratio"] = sum.generator_ns / sum.floor_ns;
    state.counters["release_ns"] = sum.release_ns / calls;
    state.counters["floor_release_ns"] = sum.floor_release_ns / calls;
}

// One side alone, for profiling (perf record ... --benchmark_filter=Alone/generator/...): the
// generator's calls or the floor's, each reseeded and its notes released.
void BM_Alone(benchmark::State& state, const bench::FloorCase& c, bool floor) {
    const GeneratorFunction call = floor ? c.floor : bench::LinkedGenerator(c.kind);
    if (call == nullptr) {
        state.SkipWithError("no floor for this class (bench/floor.cpp)");
        return;
    }
    Record record = bench::FreshRecord();
    for (auto _ : state) {
        SeedRandom(c.seed);
        call(record);
        bench::ReleaseNotes(record);
    }
    state.SetItemsProcessed(state.iterations());
}

[[maybe_unused]] const bool kRegistered = [] {
    for (const bench::FloorCase& c : bench::FloorCases()) {
        benchmark::RegisterBenchmark((std::string("Generator/") + c.name).c_str(), BM_Generator, c)
            ->UseManualTime();
    }
    for (const bench::FloorCase& c : bench::FloorCases()) {
        benchmark::RegisterBenchmark((std::string("RealUse/") + c.name).c_str(), BM_RealUse, c)
            ->UseManualTime();
    }
    for (const bench::FloorCase& c : bench::FloorCases()) {
        benchmark::RegisterBenchmark((std::string("Alone/generator/") + c.name).c_str(), BM_Alone,
                                     c, false);
        benchmark::RegisterBenchmark((std::string("Alone/floor/") + c.name).c_str(), BM_Alone, c,
                                     true);
    }
    return true;
}();

}  // namespace
