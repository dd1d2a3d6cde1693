// The random source and the generators' rolls on their own. Random/Roll/dice:N times generator-like
// calls (bench/roll_calls.h: a RandomContext, 16 rolls of Nd6 with the constant sides the
// generators use, the state stored back) against bare calls of the same dice on a local state
// with no thread-local access, interleaved in batches; die_ns, bare_die_ns and ratio per die.
// Random/Roll runs the plug-in's objects linked into this program, whose thread-local access the
// linker relaxes to the thread pointer; Random/RollShared runs both inside a shared library built
// as libvarnsgen.so is (bench/shared_roll.cpp), so its calls pay the shared library's
// TLS-descriptor access, once per call as a generator does.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/roll_calls.h"
#include "bench/shared_roll.h"
#include "plugin/random.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBatch = 16;  // calls per timed batch

void BM_NextRandom(benchmark::State& state) {
    SeedRandom(1);
    int sum = 0;
    for (auto _ : state)
        sum += NextRandom();
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NextRandom)->Name("Random/NextRandom");

// Per-die counters of a batch loop timed against its bare loop: die_ns, bare_die_ns, ratio.
void ReportPerDie(benchmark::State& state, int dice, Clock::duration roll_time,
                  Clock::duration bare_time) {
    const double count =
        static_cast<double>(state.iterations()) * kBatch * roll_calls::kRollsPerCall * dice;
    const double roll_ns = std::chrono::duration<double, std::nano>(roll_time).count();
    const double bare_ns = std::chrono::duration<double, std::nano>(bare_time).count();
    state.SetItemsProcessed(static_cast<std::int64_t>(count));
    state.counters["die_ns"] = roll_ns / count;
    state.counters["bare_die_ns"] = bare_ns / count;
    state.counters["ratio"] = roll_ns / bare_ns;
}

// The dice counts the generators use (1 to 4) and a long roll.
void DiceCounts(benchmark::internal::Benchmark* b) {
    b->ArgName("dice");
    for (int dice : {1, 2, 3, 4, 8})
        b->Arg(dice);
}

// One batch of context calls, and one of bare calls, with kDice dice per roll. Each its own
// function, as in the shared library, so that neither is compiled into the timing loop around it.
template <int kDice>
[[gnu::noinline]] int ContextBatch() {
    return roll_calls::Calls(kBatch, [] { return roll_calls::ContextCall<kDice>(); });
}
template <int kDice>
[[gnu::noinline]] int BareBatch(std::uint32_t& state) {
    return roll_calls::Calls(kBatch, [&state] { return roll_calls::BareCall<kDice>(state); });
}

// Batches of `roll` against batches of `bare`, in turns; an iteration's time is the roll's.
template <typename Timed, typename Against>
void TimeAgainstBare(benchmark::State& state, int dice, Timed roll, Against bare) {
    int sum = 0;
    Clock::duration roll_time{}, bare_time{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        sum += roll();
        const Clock::time_point middle = Clock::now();
        sum += bare();
        const Clock::time_point end = Clock::now();
        roll_time += middle - start;
        bare_time += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    benchmark::DoNotOptimize(sum);
    ReportPerDie(state, dice, roll_time, bare_time);
}

void BM_Roll(benchmark::State& state) {
    SeedRandom(1);
    std::uint32_t bare_state = 1;
    roll_calls::WithDice(static_cast<int>(state.range(0)), [&](auto dice) {
        constexpr int kDice = decltype(dice)::value;
        TimeAgainstBare(
            state, kDice, [] { return ContextBatch<kDice>(); },
            [&bare_state] { return BareBatch<kDice>(bare_state); });
    });
}
BENCHMARK(BM_Roll)->Name("Random/Roll")->Apply(DiceCounts)->UseManualTime();

void BM_RollShared(benchmark::State& state) {
    const int dice = static_cast<int>(state.range(0));
    SharedSeed(1);
    std::uint32_t bare_state = 1;
    TimeAgainstBare(
        state, dice, [dice] { return SharedContextCalls(kBatch, dice); },
        [&bare_state, dice] { return SharedBareCalls(bare_state, kBatch, dice); });
}
BENCHMARK(BM_RollShared)->Name("Random/RollShared")->Apply(DiceCounts)->UseManualTime();

}  // namespace
