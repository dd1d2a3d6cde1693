// The random source and Roll on their own. Roll runs interleaved with a bare loop of the same
// steps and remainders (the state in a local, no call), in batches; "ratio" is Roll's time over
// the bare loop's, per die. Random/Roll runs the plug-in's objects linked into this program,
// whose thread-local access the linker relaxes to the thread pointer; Random/RollShared runs
// both loops inside a shared library built as libvarnsgen.so is (bench/shared_roll.cpp), so
// Roll pays the shared library's TLS-descriptor access.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/reference.h"
#include "bench/shared_roll.h"
#include "plugin/random.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBatch = 256;  // Roll calls per timed batch

void BM_NextRandom(benchmark::State& state) {
    SeedRandom(1);
    int sum = 0;
    for (auto _ : state)
        sum += NextRandom();
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NextRandom)->Name("Random/NextRandom");

// Roll's arithmetic with the state in a local: one step and one remainder per die.
inline int BareRoll(std::uint32_t& state, int count, int sides, int add, int multiplier, int post) {
    std::uint32_t sum = 0;
    for (int i = 0; i < count; ++i) {
        state = bench::Step(state);
        sum += static_cast<std::uint32_t>(bench::Output(state) % sides + 1);
    }
    return static_cast<int>((static_cast<std::uint32_t>(add) + sum) *
                                static_cast<std::uint32_t>(multiplier) +
                            static_cast<std::uint32_t>(post));
}

// Per-die counters of a Roll loop timed against its bare loop: die_ns, bare_die_ns, ratio.
void ReportPerDie(benchmark::State& state, int count, Clock::duration roll_time,
                  Clock::duration bare_time) {
    const double dice = static_cast<double>(state.iterations()) * kBatch * count;
    const double roll_ns = std::chrono::duration<double, std::nano>(roll_time).count();
    const double bare_ns = std::chrono::duration<double, std::nano>(bare_time).count();
    state.SetItemsProcessed(static_cast<std::int64_t>(dice));
    state.counters["die_ns"] = roll_ns / dice;
    state.counters["bare_die_ns"] = bare_ns / dice;
    state.counters["ratio"] = roll_ns / bare_ns;
}

// The dice counts the generators use (1 to 4) and a long roll.
void DiceCounts(benchmark::internal::Benchmark* b) {
    b->ArgName("dice");
    for (int dice : {1, 2, 3, 4, 8})
        b->Arg(dice);
}

// Roll(count, 6, 1, 1, 0) per die; count is the benchmark's argument.
void BM_Roll(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    int sides = 6, add = 1, multiplier = 1, post = 0;
    // Unknown to the compiler, as they are inside Roll: a real remainder, no folded loop.
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(sides);
    benchmark::DoNotOptimize(add);
    benchmark::DoNotOptimize(multiplier);
    benchmark::DoNotOptimize(post);

    SeedRandom(1);
    std::uint32_t bare_state = 1;
    int sum = 0;
    Clock::duration roll_time{}, bare_time{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            sum += Roll(count, sides, add, multiplier, post);
        const Clock::time_point middle = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            sum += BareRoll(bare_state, count, sides, add, multiplier, post);
        }
        const Clock::time_point end = Clock::now();
        roll_time += middle - start;
        bare_time += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(bare_state);

    ReportPerDie(state, count, roll_time, bare_time);
}
BENCHMARK(BM_Roll)->Name("Random/Roll")->Apply(DiceCounts)->UseManualTime();

// Roll(count, 6, 1, 1, 0) per die inside the shared library, against the bare loop there.
void BM_RollShared(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    SharedSeed(1);
    std::uint32_t bare_state = 1;
    int sum = 0;
    Clock::duration roll_time{}, bare_time{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        sum += SharedRolls(kBatch, count, 6, 1, 1, 0);
        const Clock::time_point middle = Clock::now();
        sum += SharedBareRolls(bare_state, kBatch, count, 6, 1, 1, 0);
        const Clock::time_point end = Clock::now();
        roll_time += middle - start;
        bare_time += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    benchmark::DoNotOptimize(sum);

    ReportPerDie(state, count, roll_time, bare_time);
}
BENCHMARK(BM_RollShared)->Name("Random/RollShared")->Apply(DiceCounts)->UseManualTime();

}  // namespace
