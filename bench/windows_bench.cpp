// The plug-in-only benchmark of varnsgen.dll, for wine: each generator and monster class of the
// DLL against its floor (bench/floor.h), both on the null rules Common.dll beside it, interleaved
// in batches; medians over repetitions with the lowest and highest value. Without Google
// Benchmark, which the cross build lacks.
//
// The DLL keeps each thread's state in a TLS slot (as state ^ 1) and exports no way to seed it.
// This program sets VARNSGEN_SEED before loading it, so the loader's seeding writes a known value,
// and takes the slot that holds it as the DLL's: the floors read and store the state there, and
// every call is reseeded through it. Each floor is checked against its call before it is timed.
// Two tables, as bench/ratios.py prints them for Linux: the fixed seeds, every call reseeded and
// released inside the timing; and the mixed seeds (the real-use cases of bench/floor_run.h), the
// releases timed apart.
#include <varnsgen/varnsgen.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/floor.h"
#include "bench/floor_run.h"

DWORD bench_floor::g_state_slot = TLS_OUT_OF_INDEXES;

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kLoadSeed[] = "40961";  // the DLL's slot holds 40961 ^ 1 after loading
constexpr int kRepetitions = 5;
constexpr int kBatch = 16;
constexpr double kRepetitionSeconds = 0.5;

void (*g_reset_rules)() = nullptr;

void Seed(std::uint32_t seed) {
    TlsSetValue(bench_floor::g_state_slot,
                reinterpret_cast<void*>(static_cast<std::uintptr_t>(seed ^ 1u)));
}

std::uint32_t State() {
    return static_cast<std::uint32_t>(
               reinterpret_cast<std::uintptr_t>(TlsGetValue(bench_floor::g_state_slot))) ^
           1u;
}

void ResetRules() {
    g_reset_rules();
}

// The slot whose value the loader's seeding wrote; TLS_OUT_OF_INDEXES if none or several.
DWORD FindStateSlot() {
    const auto wanted = static_cast<std::uintptr_t>(std::stoul(kLoadSeed) ^ 1u);
    DWORD found = TLS_OUT_OF_INDEXES;
    for (DWORD slot = 0; slot < TLS_MINIMUM_AVAILABLE; ++slot) {
        if (reinterpret_cast<std::uintptr_t>(TlsGetValue(slot)) != wanted) continue;
        if (found != TLS_OUT_OF_INDEXES) return TLS_OUT_OF_INDEXES;
        found = slot;
    }
    return found;
}

const char* ExportName(bench::Kind kind) {
    switch (kind) {
        case bench::Kind::human:
            return VARNSGEN_HUMAN_EXPORT;
        case bench::Kind::predator:
            return VARNSGEN_PREDATOR_EXPORT;
        case bench::Kind::monster:
            break;
    }
    return VARNSGEN_MONSTER_EXPORT;
}

struct Spread {
    double median, low, high;
};

Spread SpreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// One repetition: batches until kRepetitionSeconds have passed; the generator's and the floor's
// nanoseconds per call.
bench::BatchTimes Repetition(const bench::FloorCase& c, GeneratorFunction generate,
                             const bench::Hooks& hooks) {
    bench::BatchTimes sum{};
    long long calls = 0;
    const Clock::time_point start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < kRepetitionSeconds) {
        sum += bench::TimeBatch(c, generate, hooks, kBatch);
        calls += kBatch;
    }
    const auto per_call = static_cast<double>(calls);
    return {sum.generator_ns / per_call, sum.floor_ns / per_call};
}

// One repetition of the real-use case: batches until kRepetitionSeconds have passed.
bench::MixedTimes MixedRepetition(const bench::FloorCase& c, GeneratorFunction generate,
                                  const bench::Hooks& hooks,
                                  const std::vector<std::uint32_t>& states, std::size_t& next) {
    bench::MixedTimes sum{};
    long long calls = 0;
    const Clock::time_point start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < kRepetitionSeconds) {
        sum += bench::TimeMixedBatch(c, generate, hooks, states, next);
        calls += bench::kMixedBatch;
    }
    const auto per_call = static_cast<double>(calls);
    return {sum.generator_ns / per_call, sum.floor_ns / per_call, sum.release_ns / per_call,
            sum.floor_release_ns / per_call};
}

GeneratorFunction Export(HMODULE plugin, bench::Kind kind) {
    // Through void (*)(), the type that any function pointer may be cast from.
    return reinterpret_cast<GeneratorFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(plugin, ExportName(kind))));
}

void PrintSpread(const std::vector<double>& values, const char* format) {
    const Spread s = SpreadOf(values);
    std::printf(" | ");
    std::printf(format, s.median, s.low, s.high);
}

constexpr char kTimes[] = "%.0f [%.0f-%.0f]";
constexpr char kRatios[] = "%.2f [%.2f-%.2f]";

// The mixed-seed table; returns 1 if a path floor did not follow its calls.
int MixedTable(HMODULE plugin, const bench::Hooks& hooks) {
    std::printf(
        "\nMixed seeds, release apart\n\n| case | call_ns | floor_ns | ratio | release_ns | "
        "floor_release_ns | repetitions |\n|---|---|---|---|---|---|---|\n");
    int status = 0;
    for (const bench::FloorCase& c : bench::FloorCases()) {
        const GeneratorFunction generate = Export(plugin, c.kind);
        std::string why = "no such export";
        std::vector<std::uint32_t> states;
        if (generate != nullptr)
            states = bench::RealUseStates(c, generate, hooks, bench::kRealUseStates);
        if (generate == nullptr || !bench::PathFloorFollowsCalls(c, generate, hooks, states, why)) {
            std::printf("| %s | %s | | | | | |\n", c.name.c_str(), why.c_str());
            status = 1;
            continue;
        }
        std::vector<double> call_ns, floor_ns, ratio, release_ns, floor_release_ns;
        std::size_t next = 0;
        for (int r = 0; r < kRepetitions; ++r) {
            const bench::MixedTimes times = MixedRepetition(c, generate, hooks, states, next);
            call_ns.push_back(times.generator_ns);
            floor_ns.push_back(times.floor_ns);
            ratio.push_back(times.generator_ns / times.floor_ns);
            release_ns.push_back(times.release_ns);
            floor_release_ns.push_back(times.floor_release_ns);
        }
        std::printf("| %s", c.name.c_str());
        PrintSpread(call_ns, kTimes);
        PrintSpread(floor_ns, kTimes);
        PrintSpread(ratio, kRatios);
        PrintSpread(release_ns, kTimes);
        PrintSpread(floor_release_ns, kTimes);
        std::printf(" | %d |\n", kRepetitions);
    }
    return status;
}

}  // namespace

int main() {
    SetEnvironmentVariableA("VARNSGEN_SEED", kLoadSeed);
    HMODULE plugin = LoadLibraryA("varnsgen.dll");
    HMODULE rules = GetModuleHandleA("Common.dll");
    if (plugin == nullptr || rules == nullptr) {
        std::fprintf(stderr, "cannot load varnsgen.dll and Common.dll from this folder\n");
        return 1;
    }
    g_reset_rules = reinterpret_cast<void (*)()>(GetProcAddress(rules, "ResetNullRules"));
    bench_floor::g_state_slot = FindStateSlot();
    if (g_reset_rules == nullptr || bench_floor::g_state_slot == TLS_OUT_OF_INDEXES) {
        std::fprintf(stderr, "Common.dll is not the null rules library, or no state slot\n");
        return 1;
    }
    const bench::Hooks hooks = {Seed, State, ResetRules};

    std::printf(
        "Fixed seed, release in the calls\n\n| case | call_ns | floor_ns | ratio | repetitions "
        "|\n|---|---|---|---|---|\n");
    int status = 0;
    for (const bench::FloorCase& c : bench::FloorCases()) {
        const GeneratorFunction generate = Export(plugin, c.kind);
        std::string why = "no such export";
        if (generate == nullptr || !bench::FloorFollowsCall(c, generate, hooks, why)) {
            std::printf("| %s | %s | | | |\n", c.name.c_str(), why.c_str());
            status = 1;
            continue;
        }
        std::vector<double> call_ns, floor_ns, ratio;
        for (int r = 0; r < kRepetitions; ++r) {
            const bench::BatchTimes times = Repetition(c, generate, hooks);
            call_ns.push_back(times.generator_ns);
            floor_ns.push_back(times.floor_ns);
            ratio.push_back(times.generator_ns / times.floor_ns);
        }
        std::printf("| %s", c.name.c_str());
        PrintSpread(call_ns, kTimes);
        PrintSpread(floor_ns, kTimes);
        PrintSpread(ratio, kRatios);
        std::printf(" | %d |\n", kRepetitions);
    }
    return MixedTable(plugin, hooks) | status;
}
