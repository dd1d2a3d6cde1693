// varns-roll --stats against a rules library whose values spread over the whole int range: the
// summary's memory does not grow with N. A benchmark-style measurement: the peak resident size
// of the run (wait4's ru_maxrss, through peak_launcher), read at N = 10^3 and N = 10^6; nothing is
// timed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run.h"

namespace {

namespace fs = std::filesystem;

struct Measured {
    int status = -1;
    long peak_kib = 0;  // ru_maxrss: kibibytes on Linux
    std::string out;
};

// Runs varns-roll through the peak launcher, with stdout into a file and stderr passed through;
// returns its status and peak. The launcher, not this test, is the child's parent, so the peak is
// the child's own even when this process has grown large running other tests.
Measured RunMeasured(const std::vector<std::string>& args, const fs::path& out_file) {
    std::vector<std::string> argv_text = {PEAK_LAUNCHER, out_file.string(), VARNS_ROLL};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    Measured run;
    int peak_pipe[2];
    if (pipe2(peak_pipe, O_CLOEXEC) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        if (dup2(peak_pipe[1], 1) < 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(peak_pipe[1]);
    std::string peak;
    char buffer[64];
    for (ssize_t got; (got = read(peak_pipe[0], buffer, sizeof buffer)) > 0;)
        peak.append(buffer, static_cast<size_t>(got));
    close(peak_pipe[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return run;
    run.status = WEXITSTATUS(status);
    run.peak_kib = std::atol(peak.c_str());
    std::ifstream in(out_file);
    std::ostringstream text;
    text << in.rdbuf();
    run.out = text.str();
    return run;
}

// The launcher reports its child's own peak: a run made while this process holds 200 MB of
// touched memory still measures a few MB, as a run made from a small process does.
TEST(VarnsRollStatsMemory, PeakIsTheRunsOwnWhateverTheTestsSize) {
#if defined(VARNSGEN_SANITIZED)
    GTEST_SKIP() << "the sanitizers' shadow memory hides the host's own peak";
#endif
    std::vector<char> ballast(200u << 20);
    for (size_t i = 0; i < ballast.size(); i += 4096)
        ballast[i] = static_cast<char>(i);
    const fs::path out = fs::temp_directory_path() / ("varns-roll-peak-" + std::to_string(getpid()));
    const Measured run = RunMeasured({"--version"}, out);
    fs::remove(out);
    ASSERT_EQ(run.status, 0);
    EXPECT_GT(run.peak_kib, 0);
    EXPECT_LT(run.peak_kib, 32 * 1024) << "the launcher's child carried this process's peak";
    EXPECT_NE(ballast[4096], 1);  // keeps the ballast alive to here
}

TEST(VarnsRollStatsMemory, StaysFlatAtAMillionCharactersWithSpreadValues) {
#if defined(VARNSGEN_SANITIZED)
    GTEST_SKIP() << "the sanitizers' shadow memory and quarantine hide the host's own peak";
#endif
    // The plug-in finds Common beside itself: a folder with the plug-in and the spread library.
    const host_test::PluginFolder spread(
        fs::temp_directory_path() / ("varns-roll-spread-" + std::to_string(getpid())),
        SPREAD_COMMON);
    const fs::path& dir = spread.dir;
    const std::string& plugin = spread.plugin;

    const Measured small =
        RunMeasured({"human", "--stats", "-n", "1000", "--plugin", plugin}, dir / "small.txt");
    const Measured large =
        RunMeasured({"human", "--stats", "-n", "1000000", "--plugin", plugin}, dir / "large.txt");
    ASSERT_EQ(small.status, 0);
    ASSERT_EQ(large.status, 0);

    // The values did spread: Attribute 1 reaches both ends of the int range.
    const std::regex attribute("\n  Attribute 1 +(-?[0-9]+) +(-?[0-9.]+) +(-?[0-9]+)  \\|");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(large.out, match, attribute)) << large.out;
    EXPECT_LT(std::stoll(match[1]), -2000000000LL);
    EXPECT_GT(std::stoll(match[3]), 2000000000LL);
    EXPECT_EQ(large.out.rfind("1000000 x human, seed ", 0), 0u);  // the header names the seed

    std::printf(
        "peak resident size, --stats human with spread values: %ld KiB at N = 10^3, "
        "%ld KiB at N = 10^6\n",
        small.peak_kib, large.peak_kib);
    // A few MB in all, and no growth with N beyond the allocator's noise.
#if !defined(VARNSGEN_COVERAGE)  // the coverage counters add a few MB of their own
    EXPECT_LT(large.peak_kib, 8 * 1024);
#endif
    EXPECT_LT(large.peak_kib - small.peak_kib, 512);
}

}  // namespace
