// varns-roll --stats against a rules library whose values spread over the whole int range: the
// summary's memory does not grow with N. A benchmark-style measurement: the peak resident size
// of the child (wait4's ru_maxrss), read at N = 10^3 and N = 10^6; nothing is timed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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

// Runs varns-roll with stdout into a file, stderr passed through; returns its status and peak.
Measured RunMeasured(const std::vector<std::string>& args, const fs::path& out_file) {
    std::vector<std::string> argv_text = {VARNS_ROLL};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    Measured run;
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, 1) < 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (child < 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peak_kib = usage.ru_maxrss;
    std::ifstream in(out_file);
    std::ostringstream text;
    text << in.rdbuf();
    run.out = text.str();
    return run;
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
    EXPECT_LT(large.peak_kib, 8 * 1024);
    EXPECT_LT(large.peak_kib - small.peak_kib, 512);
}

}  // namespace
