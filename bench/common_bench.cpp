// Each generator, and each class of the monster, on the stand-in Common: the time of a call with
// the stand-in's table work (no floor: the stand-in's draws change the path from call to call).
// Every call is reseeded so that the monster rolls its class, and its notes are released after it.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/floor_run.h"
#include "plugin/random.h"

namespace {

void BM_WithCommon(benchmark::State& state, const bench::FloorCase& c) {
    const GeneratorFunction generate = bench::LinkedGenerator(c.kind);
    Record record = bench::FreshRecord();
    for (auto _ : state) {
        SeedRandom(c.seed);
        generate(record);
        bench::ReleaseNotes(record);
    }
    state.SetItemsProcessed(state.iterations());
}

[[maybe_unused]] const bool kRegistered = [] {
    for (const bench::FloorCase& c : bench::FloorCases()) {
        benchmark::RegisterBenchmark((std::string("WithCommon/") + c.name).c_str(), BM_WithCommon,
                                     c);
    }
    return true;
}();

}  // namespace
