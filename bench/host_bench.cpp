// What varns-roll costs on top of the plug-in. "Host/bare_calls" makes only the calls that
// varns-roll makes, through the shared plug-in loaded at run time: one generator call per
// character and the release of its notes. "Host/varns_roll_stats" runs
// `varns-roll --stats -n 1000000` (and "..._no_details" the same with `--no-details`) (the child
// inherits this process's CPU affinity), then makes the same million bare calls; "ratio" is the
// one's time over the other's. Start-up and the printed summary are part of varns-roll's time, so
// the ratio slightly overstates its per-call cost.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <varnsgen/varnsgen.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/floor_run.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr long long kStatsCount = 1000000;

struct Kind {
    const char* name;
    const char* symbol;  // the generator's export name on Linux
};

const Kind kKinds[] = {
    {"human", VARNSGEN_HUMAN_EXPORT},
    {"predator", VARNSGEN_PREDATOR_EXPORT},
    {"monster", VARNSGEN_MONSTER_EXPORT},
};

// The kind's generator of the shared plug-in, loaded once and kept loaded; null, with the
// benchmark skipped, where the plug-in does not load.
GeneratorFunction LoadGenerator(benchmark::State& state, const Kind& kind) {
    static void* const library = dlopen(VARNSGEN_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    const GeneratorFunction generate =
        library == nullptr ? nullptr
                           : reinterpret_cast<GeneratorFunction>(dlsym(library, kind.symbol));
    if (generate == nullptr)
        state.SkipWithError("could not load the plug-in: " VARNSGEN_PLUGIN_PATH);
    return generate;
}

// `count` generator calls with their releases, as varns-roll makes them; returns their time.
Clock::duration BareCalls(GeneratorFunction generate, long long count) {
    Record record{};
    const Clock::time_point start = Clock::now();
    for (long long i = 0; i < count; ++i) {
        generate(record);
        bench::ReleaseNotes(record);
    }
    return Clock::now() - start;
}

void BM_BareCalls(benchmark::State& state, const Kind& kind) {
    const GeneratorFunction generate = LoadGenerator(state, kind);
    if (generate == nullptr) return;
    Record record{};
    for (auto _ : state) {
        generate(record);
        bench::ReleaseNotes(record);
    }
    state.SetItemsProcessed(state.iterations());
}

#if defined(VARNS_ROLL_PATH)
// Runs varns-roll with its output (one short summary) sent to a scratch file of its own, with
// `--no-details` where `details` is false (a summary without its tables); false if it could not
// start or failed.
bool RunVarnsRoll(const char* kind, bool details) {
    const std::string scratch =
        (std::filesystem::temp_directory_path() / ("varns-roll-bench-" + std::to_string(getpid())))
            .string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, scratch.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string count = std::to_string(kStatsCount);
    char* const argv[] = {const_cast<char*>(VARNS_ROLL_PATH),
                          const_cast<char*>("--stats"),
                          const_cast<char*>("-n"),
                          const_cast<char*>(count.c_str()),
                          const_cast<char*>(kind),
                          details ? nullptr : const_cast<char*>("--no-details"),
                          nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, VARNS_ROLL_PATH, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    const bool ended = spawned == 0 && waitpid(child, &status, 0) == child;
    std::remove(scratch.c_str());
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_VarnsRollStats(benchmark::State& state, const Kind& kind, bool details) {
    const GeneratorFunction generate = LoadGenerator(state, kind);
    if (generate == nullptr) return;
    Clock::duration host_time{}, bare_time{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!RunVarnsRoll(kind.name, details)) {
            state.SkipWithError("varns-roll failed: " VARNS_ROLL_PATH);
            return;
        }
        const Clock::duration run = Clock::now() - start;
        host_time += run;
        bare_time += BareCalls(generate, kStatsCount);
        state.SetIterationTime(std::chrono::duration<double>(run).count());
    }
    const double characters = static_cast<double>(state.iterations()) * kStatsCount;
    const double host_s = std::chrono::duration<double>(host_time).count();
    const double bare_s = std::chrono::duration<double>(bare_time).count();
    state.SetItemsProcessed(static_cast<std::int64_t>(characters));
    state.counters["host_ns"] = host_s * 1e9 / characters;
    state.counters["bare_ns"] = bare_s * 1e9 / characters;
    state.counters["ratio"] = host_s / bare_s;
}
#endif

[[maybe_unused]] const bool kRegistered = [] {
    for (const Kind& kind : kKinds) {
        benchmark::RegisterBenchmark((std::string("Host/bare_calls/") + kind.name).c_str(),
                                     BM_BareCalls, kind);
    }
#if defined(VARNS_ROLL_PATH)
    // varns-roll's default kind, with the summary's tables counted and without (--no-details).
    for (const bool details : {true, false}) {
        benchmark::RegisterBenchmark(
            details ? "Host/varns_roll_stats/monster" : "Host/varns_roll_stats/monster_no_details",
            BM_VarnsRollStats, kKinds[2], details)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
#endif
    return true;
}();

}  // namespace
