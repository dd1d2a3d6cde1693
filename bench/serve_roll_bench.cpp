// What a serve worker's roll costs, in process, on the thread it runs on.
//
// "Serve/roll_page/warm_thread" plans `/roll?kind=monster&n=6&seed=K` as the server does and
// rolls it as a worker does (RollServed, the plug-in loaded once), each seed a new one, on the
// benchmark's own thread; "Serve/roll_page/new_thread" does the same on a new thread each time,
// as a worker must (the plug-in and Common seed a thread at its first draw), and joins it;
// "Serve/new_thread" makes and joins an empty thread. Run it pinned to one CPU and to several
// (taskset): a new thread that may run on several starts on another CPU than its maker.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <thread>

#include "host/output/output.h"
#include "host/serve/roll.h"
#include "host/serve/routes.h"

namespace {

host::WarmPlugin& Warm() {
    static host::WarmPlugin* warm = [] {
        auto* made = new host::WarmPlugin;
        made->plugin_path = VARNSGEN_PLUGIN_PATH;
        host::PrepareWarm(*made);
        return made;
    }();
    return *warm;
}

// One request's way through the worker: its plan, its roll; the page's size.
std::size_t RollPage(std::uint32_t seed) {
    const host::serve::ChildSetup setup{"varns-roll", VARNSGEN_PLUGIN_PATH, ""};
    const host::serve::Planned planned = host::serve::PlanRequest(
        "/roll", "kind=monster&n=6&seed=" + std::to_string(seed), setup, seed);
    std::string output, messages;
    host::CaptureMessages(&messages);
    host::serve::RollServed(planned.roll, Warm(), output);
    host::CaptureMessages(nullptr);
    return output.size();
}

void RollPageWarmThread(benchmark::State& state) {
    std::uint32_t seed = 0;
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = RollPage(++seed);
    state.counters["bytes"] = static_cast<double>(bytes);
}

void RollPageNewThread(benchmark::State& state) {
    std::uint32_t seed = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::thread roller([&] { bytes = RollPage(++seed); });
        roller.join();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void NewThread(benchmark::State& state) {
    for (auto _ : state) {
        std::thread empty([] {});
        empty.join();
    }
}

}  // namespace

BENCHMARK(RollPageWarmThread)->Name("Serve/roll_page/warm_thread")->MeasureProcessCPUTime();
BENCHMARK(RollPageNewThread)->Name("Serve/roll_page/new_thread")->MeasureProcessCPUTime();
BENCHMARK(NewThread)->Name("Serve/new_thread")->MeasureProcessCPUTime();
