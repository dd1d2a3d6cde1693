// The run: loads the plug-in with the plan's seed, rolls (the class filter, the index), hands
// each character's view to the format, shows progress, and commits the output. Messages go to
// standard error, each starting "varns-roll: ". Run: call from the main thread, once per process
// (the seed reaches the plug-in through the environment when it loads); RunWarm below for many.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/catalog/statuses.h"  // RunResult
#include "host/cli/cli.h"
#include "host/formats/format.h"
#include "host/rules/apply.h"
#include "host/run/plugin.h"

namespace host {

// `chrome`: what the html format adds for varns-roll serve's page (--serve-page), or null.
RunResult Run(const RunPlan& plan, const HtmlChrome* chrome = nullptr);

// What a process that rolls many runs (serve's worker) prepares once and lends each run: the
// plug-in loaded once, the rules file read and checked once and its tables given to the Common
// that the plug-in loaded. What went wrong is kept and said again by every run, in the place
// where Run would say it. Made and used on one thread; each run reads it from its own thread.
struct WarmPlugin {
    std::string plugin_path;  // as the plans name it ("": DefaultPluginPath())
    std::string rules_path;   // as the plans name it ("": none)
    Plugin plugin;            // empty when it did not load
    std::string load_error;   // why it did not load
    rules::RunRules rules;
    bool rules_ok = true;
    std::vector<std::string> rules_notices;  // Run's notices about the file, without "varns-roll: "
    std::vector<std::string> rules_messages;  // its other lines about the file
    std::string tables_error;                 // why Common did not take the tables

    WarmPlugin() = default;
    WarmPlugin(const WarmPlugin&) = delete;
    WarmPlugin& operator=(const WarmPlugin&) = delete;
    ~WarmPlugin();  // unloads the plug-in
};

// Reads the rules file and loads the plug-in into `warm` (its paths set); says nothing.
void PrepareWarm(WarmPlugin& warm);

// Gives `plan` its seed where it has none (one from the system's random source; false, said,
// without one) and puts the seed in VARNSGEN_SEED, where the plug-in and Common read it for a
// thread they seed. No other thread may read the environment meanwhile.
bool SetRunSeed(RunPlan& plan);

// Run for a plan whose plug-in and rules file are those of `warm` (the caller checks): the same
// messages, status and output bytes (`chrome` as Run takes it), with standard output kept in
// `output`. Rolls on the calling thread, which must be one that has not drawn from the plug-in
// or Common yet: a new thread, which they seed from VARNSGEN_SEED, where this run first puts its
// seed (at its first draw on Linux; where a thread is seeded as it starts, the caller starts it
// after SetRunSeed; the single-threaded build reseeds both, host/run/fresh.h). No other thread
// may read the environment while it runs, nor roll: one warm run at a time per process.
RunResult RunWarm(const RunPlan& plan, WarmPlugin& warm, const HtmlChrome* chrome,
                  std::string& output);

// RunWarm a slice at a time, for a host that must not wait for a long run (the page's module,
// which rolls between the page's frames): RunWarm is Begin, one Step of every roll, and End.
// The caller keeps `warm`, `chrome` and `output` until End, and nothing else rolls meanwhile on
// this thread (the plug-in's and Common's draws go on from one slice to the next). A table run
// is rolled whole by Begin; a pick is rolled whole by one Step where it rolls on a thread of
// its own (host/run/fresh.h), and in slices as the stream where it rolls on the calling one.
class SlicedRun {
public:
    SlicedRun();
    SlicedRun(const SlicedRun&) = delete;
    SlicedRun& operator=(const SlicedRun&) = delete;
    ~SlicedRun();  // a run not ended is dropped, its output as far as it got

    // What RunWarm does before the first roll (the messages about the rules, the output's
    // start): true while there is more to roll, false once only End is left.
    bool Begin(const RunPlan& plan, WarmPlugin& warm, const HtmlChrome* chrome,
               std::string& output);
    // Rolls at most `rolls` more characters, the picks' and then the stream's (a roll of
    // another class than --class's, or towards --index, counts as one): true while there is
    // more to roll.
    bool Step(long long rolls);
    // Ends the output and the run: after the last Step, as RunWarm ends; before it (stopped), as
    // a run of the characters written so far would end (a summary of those). How it ended.
    RunResult End();

    // The progress of the rolling: while the picks are rolled, their rolls of the rolls of
    // them all; then as the terminal's, the characters written (the rolls towards --index) of
    // the plan's count (its index).
    long long done() const;
    long long total() const;

private:
    struct State;
    bool OutOfMemory();  // ends the run as out of memory, said: false
    std::unique_ptr<State> state_;
};

// Writes `text` (help, version, the classes, the rules) to `output` as a run writes (empty or
// "-" for standard output), with the run's messages and results.
RunResult PrintText(std::string_view text, const std::string& output = {});

}  // namespace host
