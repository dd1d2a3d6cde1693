// How a varns-roll command ends, and the exit status of each ending, as --help and the manual
// page give them. The parts return a RunResult; main turns it into the process's status through
// ExitStatus, the one place that maps the two (serve's worker gives the server the status a
// child run would have ended with, through the same function). Constant; any thread.
#pragma once

namespace host {

enum class RunResult {
    done,
    failed,  // the plug-in, its rules library, the output or the server failed
    out_of_memory,
    bad_rules,  // the rules file cannot be read, fails its checks, or Common cannot take it
    usage,      // the command line cannot be run as given
};

inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;       // the plug-in, the rules library or the output failed
inline constexpr int kUsage = 2;        // a usage error, or a rules file that cannot be used
inline constexpr int kOutOfMemory = 3;  // memory ran out

// The exit status of a command that ended with `result` (0, 1, 2 or 3).
constexpr int ExitStatus(RunResult result) {
    switch (result) {
        case RunResult::done:
            return kDone;
        case RunResult::out_of_memory:
            return kOutOfMemory;
        case RunResult::bad_rules:
        case RunResult::usage:
            return kUsage;
        case RunResult::failed:
            break;
    }
    return kFailed;
}

}  // namespace host
