// The run: loads the plug-in with the plan's seed, rolls (the class filter, the index), hands
// each character's view to the format, shows progress, and commits the output. Messages go to
// standard error, each starting "varns-roll: ". Call from the main thread, once per process
// (the seed reaches the plug-in through the environment when it loads).
#pragma once

#include <string>
#include <string_view>

#include "host/cli/cli.h"
#include "host/formats/format.h"

namespace host {

enum class RunResult {
    done,
    failed,  // the plug-in, its rules library or the output failed
    out_of_memory,
    bad_rules,  // the rules file cannot be read, fails its checks, or Common cannot take it
};

// `chrome`: what the html format adds for varns-roll serve's page (--serve-page), or null.
RunResult Run(const RunPlan& plan, const HtmlChrome* chrome = nullptr);

// Writes `text` (help, version, the classes, the rules) to `output` as a run writes (empty or
// "-" for standard output), with the run's messages and results.
RunResult PrintText(std::string_view text, const std::string& output = {});

// "varns-roll: TEXT" on standard error.
void Message(std::string_view text);

}  // namespace host
