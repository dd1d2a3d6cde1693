// varns-roll as a command-line tool: seeds that give every character back, choosing a monster
// class, the formats, output files and failed writes, faults of the rules library, usage
// errors and exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/catalog/classes.h"
#include "run.h"

namespace {

using namespace host_test;
namespace fs = std::filesystem;

// The catalog's class titles, in class table order.
const std::vector<std::string> kClassTitles(host::MonsterClassTitles().begin(),
                                            host::MonsterClassTitles().end());

// A character's JSON without its seed: what two runs must differ in.
std::string WithoutSeed(json character) {
    character.erase("seed");
    return character.dump();
}

// Valid UTF-8 whose only control character is the line feed: nothing for a terminal to act on.
::testing::AssertionResult SafeForATerminal(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t length = b < 0x80             ? 1
                             : (b & 0xE0) == 0xC0 ? 2
                             : (b & 0xF0) == 0xE0 ? 3
                             : (b & 0xF8) == 0xF0 ? 4
                                                  : 0;
        if (length == 0 || i + length > text.size()) {
            return ::testing::AssertionFailure() << "invalid UTF-8 at byte " << i;
        }
        char32_t code = length == 1 ? b : b & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return ::testing::AssertionFailure() << "bad tail at " << i;
            code = (code << 6) | (next & 0x3F);
        }
        if ((code < 0x20 && code != '\n') || (code >= 0x7F && code <= 0x9F)) {
            return ::testing::AssertionFailure()
                   << "control U+" << std::hex << static_cast<unsigned>(code) << " at " << i;
        }
        i += length;
    }
    return ::testing::AssertionSuccess();
}

TEST(VarnsRollSeed, RunsWithoutASeedDifferAndEachNamesItsOwn) {
    const Result a = RunVarnsRoll({"monster", "-n", "5", "--json"});
    const Result b = RunVarnsRoll({"monster", "-n", "5", "--json"});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    const std::vector<json> first = JsonLines(a.out), second = JsonLines(b.out);
    ASSERT_EQ(first.size(), 5u);
    ASSERT_EQ(second.size(), 5u);
    EXPECT_NE(first[0]["seed"], second[0]["seed"]);
    std::vector<std::string> x, y;
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(first[i]["seed"], first[0]["seed"]);
        EXPECT_EQ(first[i]["index"], i + 1);
        x.push_back(WithoutSeed(first[i]));
        y.push_back(WithoutSeed(second[i]));
    }
    EXPECT_NE(x, y);
}

TEST(VarnsRollSeed, OneSeedPrintsTheSameBytesInEveryFormat) {
    const std::vector<std::vector<std::string>> cases = {
        {"monster", "-n", "8"},
        {"human", "-n", "5", "--format", "markdown"},
        {"predator", "-n", "5", "--json", "--bonus-a", "3"},
        {"monster", "-n", "5", "--format", "csv", "--class", "mystic"},
        {"monster", "--stats", "-n", "300"},
    };
    for (std::vector<std::string> args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        args.insert(args.end(), {"--seed", "4242"});
        const Result a = RunVarnsRoll(args);
        const Result b = RunVarnsRoll(args);
        ASSERT_EQ(a.status, 0) << a.err;
        EXPECT_FALSE(a.out.empty());
        EXPECT_EQ(a.out, b.out);
        EXPECT_NE(a.out.find("4242"), std::string::npos) << "the output names the seed";
    }
}

TEST(VarnsRollSeed, CharacterKOfARunIsTheLastOfMinusNK) {
    for (const char* kind : {"human", "monster"}) {
        SCOPED_TRACE(kind);
        const Result all = RunVarnsRoll({kind, "--seed", "99", "--json", "-n", "6"});
        ASSERT_EQ(all.status, 0) << all.err;
        const std::vector<json> characters = JsonLines(all.out);
        ASSERT_EQ(characters.size(), 6u);
        for (int k : {1, 4, 6}) {
            const std::vector<json> run = JsonLines(
                RunVarnsRoll({kind, "--seed", "99", "--json", "-n", std::to_string(k)}).out);
            ASSERT_EQ(run.size(), static_cast<std::size_t>(k));
            EXPECT_EQ(run.back(), characters[k - 1]) << k;
            EXPECT_EQ(run.back()["index"], k);
        }
    }
}

// "seed S, #K" names the K-th roll of the seed's stream, with --class too, and --seed S
// --index K prints that character alone, with or without the --class that found it.
TEST(VarnsRollSeed, TheLabelNamesOneCharacterThatIndexGivesBack) {
    const Result cyborgs = RunVarnsRoll({"--seed", "3", "--class", "cyb", "-n", "4", "--json"});
    ASSERT_EQ(cyborgs.status, 0) << cyborgs.err;
    const std::vector<json> found = JsonLines(cyborgs.out);
    ASSERT_EQ(found.size(), 4u);
    const Result stream = RunVarnsRoll({"--seed", "3", "-n", "200", "--json"});
    const std::vector<json> all = JsonLines(stream.out);
    long long previous = 0;
    for (const json& cyborg : found) {
        const long long k = cyborg["index"].get<long long>();
        EXPECT_GT(k, previous);
        previous = k;
        ASSERT_LE(k, 200);
        EXPECT_EQ(all[k - 1], cyborg) << k;
        for (const std::vector<std::string>& extra :
             std::vector<std::vector<std::string>>{{}, {"--class", "tw-cyborg"}}) {
            std::vector<std::string> args = {"--seed", "3", "--index", std::to_string(k), "--json"};
            args.insert(args.end(), extra.begin(), extra.end());
            EXPECT_EQ(JsonLines(RunVarnsRoll(args).out), std::vector<json>{cyborg}) << k;
        }
    }
    // Seed 3 rolls a predator, then a mage: the mage is #2 however it was found.
    const Result mage = RunVarnsRoll({"--seed", "3", "--class", "mage"});
    EXPECT_NE(mage.out.find("Monstrous Intelligent Psionic Mage (seed 3, #2)\n"), std::string::npos)
        << mage.out;

    // The sheet's label says the same.
    const std::string k = found[0]["index"].dump();
    const Result sheet = RunVarnsRoll({"--seed", "3", "--index", k});
    EXPECT_NE(sheet.out.find("(seed 3, #" + k + ")\n"), std::string::npos) << sheet.out;

    // With --class, character #K must be of that class.
    const Result other = RunVarnsRoll({"--seed", "3", "--index", k, "--class", "sorcerer"});
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.out, "");
    EXPECT_NE(other.err.find("#" + k +
                             " of seed 3 is a Demonic TW-Cyborg, not a Monstrous Master "
                             "Sorcerer"),
              std::string::npos)
        << other.err;
}

// VARNSGEN_SEED seeds a run without --seed; --seed wins over it; empty counts as unset.
TEST(VarnsRollSeed, TheSeedVariableSeedsARunWithoutSeed) {
    const std::string five = RunVarnsRoll({"-n", "3", "--json", "--seed", "5"}).out;
    const Result from_variable = RunShell("VARNSGEN_SEED=5 " + Command({"-n", "3", "--json"}));
    EXPECT_EQ(from_variable.status, 0) << from_variable.err;
    EXPECT_EQ(from_variable.out, five);
    EXPECT_EQ(RunShell("VARNSGEN_SEED=8 " + Command({"-n", "3", "--json", "--seed", "5"})).out,
              five);
    const Result empty = RunShell("VARNSGEN_SEED= " + Command({"--json"}));
    EXPECT_EQ(empty.status, 0) << empty.err;
    for (const char* bad : {"x5", "-1", "4294967296", " 5"}) {
        const Result refused = RunShell(std::string("VARNSGEN_SEED='") + bad + "' " + Command({}));
        EXPECT_EQ(refused.status, 2) << bad;
        EXPECT_EQ(refused.out, "");
        EXPECT_NE(refused.err.find("VARNSGEN_SEED"), std::string::npos) << refused.err;
    }
}

// The native build's output for some seeds, committed (expected/cases.txt); the Windows suite
// checks the same files under wine.
TEST(VarnsRollSeed, PrintsTheCommittedCharactersOfASeed) {
    std::istringstream cases(ReadFile(std::string(EXPECTED_DIR) + "/cases.txt"));
    int checked = 0;
    for (std::string line; std::getline(cases, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string file;
        words >> file;
        std::vector<std::string> args;
        for (std::string word; words >> word;)
            args.push_back(word);
        SCOPED_TRACE(line);
        const Result result = RunVarnsRoll(args);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, ReadFile(std::string(EXPECTED_DIR) + "/" + file));
        ++checked;
    }
    EXPECT_EQ(checked, 5);
}

TEST(VarnsRollClass, RollsOnlyTheChosenClassAndCountsOnlyIt) {
    struct Case {
        const char* name;
        const char* title;
    };
    const Case cases[] = {
        {"sorcerer", "Monstrous Master Sorcerer"},
        {"LEY", "Monstrous Ley-Line Walker"},
        {"Supernatural Master Psionicist", "Supernatural Master Psionicist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = RunVarnsRoll({"monster", "--class", c.name, "-n", "12", "--json"});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::vector<json> monsters = JsonLines(result.out);
        ASSERT_EQ(monsters.size(), 12u);
        for (std::size_t i = 0; i < monsters.size(); ++i) {
            EXPECT_EQ(monsters[i]["class_name"], c.title);
            EXPECT_EQ(monsters[i]["title"], c.title);
            if (i > 0) {
                EXPECT_GT(monsters[i]["index"], monsters[i - 1]["index"]);
            }
        }
    }
    // The summary counts the chosen class alone and names it.
    const Result stats = RunVarnsRoll({"monster", "--stats", "-n", "200", "--class", "mage"});
    ASSERT_EQ(stats.status, 0) << stats.err;
    EXPECT_TRUE(std::regex_search(
        stats.out, std::regex("^200 x Monstrous Intelligent Psionic Mage, seed [0-9]+\n")))
        << stats.out.substr(0, 80);
    EXPECT_TRUE(std::regex_search(
        stats.out, std::regex("\n  Monstrous Intelligent Psionic Mage +200 +100.0%")));
    for (const std::string& title : kClassTitles) {
        if (title != "Monstrous Intelligent Psionic Mage") {
            EXPECT_EQ(stats.out.find(title), std::string::npos) << title;
        }
    }

    const Result list = RunVarnsRoll({"--list-classes"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(Lines(list.out), kClassTitles);
}

TEST(VarnsRollClass, GivesUpAfterTenThousandRollsNamingTheClass) {
    const Result result = RunVarnsRoll(
        {"monster", "--class", "sorcerer", "--plugin", CLASSLESS_PLUGIN, "--json", "-n", "2"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("Monstrous Master Sorcerer"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("10000"), std::string::npos) << result.err;
}

// Usage errors: status 2, nothing on standard output, and a message naming the bad word.
TEST(VarnsRollUsage, NamesTheBadWordWithStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> named;
        const char* not_named = nullptr;
    };
    const Case cases[] = {
        {{"dragon"}, {"dragon", "kind"}},
        {{"--frobnicate"}, {"--frobnicate"}, "kind"},
        {{"human", "-z"}, {"-z"}, "kind"},
        {{"--formt", "json"}, {"--formt", "did you mean --format?"}, "argument"},
        {{"--list-classes", "--json"}, {"--list-classes", "--json changes nothing"}},
        {{"-n", "abc"}, {"abc", "not a decimal number"}},
        {{"-n", "0x10"}, {"0x10", "not a decimal number"}},
        {{"-n", "0"}, {"-n 0"}},
        {{"-n", ""}, {"-n", "empty"}},
        {{"--seed", "4294967296"}, {"4294967296", "4294967295"}},
        {{"--seed", "-1"}, {"--seed -1"}},
        {{"--seed", " 7"}, {"--seed"}},
        {{"--bonus-a", ""}, {"--bonus-a", "empty"}},
        {{"--bonus-b", "2147483648"}, {"2147483648"}},
        {{"--plugin", ""}, {"--plugin", "empty"}},
        {{"-o", ""}, {"-o", "empty"}},
        {{"--format", "xml"}, {"xml", "sheet", "markdown", "json", "csv"}},
        {{"--stats", "--format", "markdown"}, {"--format markdown", "sheet, json, csv, html"}},
        {{"--format", ""}, {"--format", "empty"}},
        {{"--json", "--format", "csv"}, {"--json", "--format"}},
        {{"--index", "0"}, {"--index 0"}},
        {{"--index", "2", "-n", "3"}, {"--index", "-n"}},
        {{"--index", "2", "--stats"}, {"--index", "--stats"}},
        {{"human", "--class", "mage"}, {"human", "Monstrous Master Sorcerer", "Demonic TW-Cyborg"}},
        {{"--class", "master"},
         {"master", "more than one", "Supernatural Master Psionicist", "Monstrous Master Sorcerer"},
         "Demonic TW-Cyborg"},
        {{"--class", "dragon"}, {"dragon", "Intelligent Demon Mystic"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Result result = RunVarnsRoll(c.args);
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_EQ(result.out, "");
        for (const std::string& word : c.named)
            EXPECT_NE(result.err.find(word), std::string::npos) << result.err;
        if (c.not_named != nullptr) {
            EXPECT_EQ(result.err.find(c.not_named), std::string::npos) << result.err;
        }
    }
    // Leading zeros stay decimal; --format ignores case.
    EXPECT_EQ(JsonLines(RunVarnsRoll({"human", "-n", "010", "--format", "JSON"}).out).size(), 10u);
}

TEST(VarnsRollUsage, HelpAndVersionPrintAndFailOnAFullDisk) {
    const Result version = RunVarnsRoll({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("varns-roll ") + VARNS_VERSION + "\n");
    const Result help = RunVarnsRoll({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"--seed S", "--format FORMAT", "--class NAME", "-o, --output FILE",
                             "-n, --count N", "--plugin PATH", "Examples:", "Exit status"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
    // A full disk: a node like /dev/full (1, 7), made in a folder of the test's own.
    const Scratch scratch("full-info");
    if (!MakeNode(scratch / "full", S_IFCHR, 1, 7)) {
        GTEST_SKIP() << "cannot make a device node here (mknod needs root): the full-disk case "
                        "is not run";
    }
    for (const char* args : {"--help", "--version", "--list-classes"}) {
        const Result full = RunShell(Command({args}) + " >" + Quote(scratch / "full"));
        EXPECT_EQ(full.status, 1) << args;
        EXPECT_NE(full.err.find("standard output"), std::string::npos) << full.err;
    }
}

// --print-rules and --list-classes write through -o as a run does: a file, made whole; --quiet
// leaves the rules file's notices out and keeps its errors.
TEST(VarnsRollUsage, PrintedTextsGoThroughDashOAndQuietDropsNotices) {
    const Scratch scratch("printed");
    const Result rules = RunVarnsRoll({"--print-rules", "-o", scratch / "rules.toml"});
    EXPECT_EQ(rules.status, 0) << rules.err;
    EXPECT_EQ(rules.out, "");
    EXPECT_EQ(ReadFile(scratch / "rules.toml"), RunVarnsRoll({"--print-rules"}).out);
    const Result classes = RunVarnsRoll({"--list-classes", "--output", scratch / "classes"});
    EXPECT_EQ(classes.status, 0) << classes.err;
    EXPECT_EQ(ReadFile(scratch / "classes").rfind("Demonic TW-Cyborg\n", 0), 0u);
    const Result to_folder = RunVarnsRoll({"--list-classes", "-o", scratch.dir.string()});
    EXPECT_EQ(to_folder.status, 1) << to_folder.err;

    const std::string hear = scratch / "hear.toml";
    {
        // "Great hearing" is a slip from a text the predator tests: a notice.
        std::ofstream(hear) << "[tables.abilities]\ntitle = \"Gift\"\nrows = [\"Keen nose\", "
                               "\"Great hearing\"]\n";
    }
    const Result noticed = RunVarnsRoll({"predator", "--rules", hear, "--seed", "1"});
    EXPECT_NE(noticed.err.find("notice: "), std::string::npos) << noticed.err;
    const Result quiet = RunVarnsRoll({"predator", "--rules", hear, "--seed", "1", "--quiet"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, noticed.out);
    { std::ofstream(hear) << "[tables.abilities]\nrows = []\n"; }
    const Result broken = RunVarnsRoll({"predator", "--rules", hear, "-q"});
    EXPECT_EQ(broken.status, 2);
    EXPECT_NE(broken.err.find("changes nothing"), std::string::npos) << broken.err;
}

// A failed write stops the run at once, whatever the count: a full disk, and a reader that
// left with SIGPIPE ignored (with SIGPIPE as it is, the signal ends the run).
TEST(VarnsRollOutput, StopsAtTheFirstFailedWrite) {
    const Scratch scratch("failed-write");
    const std::string roll = Command({"-n", "10000000", "--json"});
    const std::string head = " | head -c 1 >" + Quote(scratch / "head");
    const Result piped =
        RunShell("bash -c \"trap '' PIPE; " + roll + head + "; exit \\${PIPESTATUS[0]}\"");
    EXPECT_EQ(piped.status, 1) << piped.err;
    EXPECT_NE(piped.err.find("cannot write to standard output"), std::string::npos) << piped.err;

    const Result signalled = RunShell("bash -c \"" + roll + head + "; exit \\${PIPESTATUS[0]}\"");
    EXPECT_EQ(signalled.status, 128 + SIGPIPE) << signalled.err;

    // A full disk: a node like /dev/full (1, 7), made in the test's folder.
    if (!MakeNode(scratch / "full", S_IFCHR, 1, 7)) {
        GTEST_SKIP() << "cannot make a device node here (mknod needs root): the full-disk case "
                        "is not run";
    }
    const Result full = RunShell(roll + " >" + Quote(scratch / "full"));
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("cannot write to standard output"), std::string::npos) << full.err;
}

TEST(VarnsRollOutput, WritesAFileWholeOrLeavesNothing) {
    const fs::path dir = TempPath("output");
    fs::create_directories(dir);
    const std::string file = (dir / "humans.csv").string();
    const Result written =
        RunVarnsRoll({"human", "-n", "40", "--seed", "5", "--format", "csv", "-o", file});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(ReadFile(file),
              RunVarnsRoll({"human", "-n", "40", "--seed", "5", "--format", "csv"}).out);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "no temporary file is left";

    const std::string missing = (dir / "no-such-folder" / "out.json").string();
    const Result failed = RunVarnsRoll({"-o", missing, "--json"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find(missing), std::string::npos) << failed.err;
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));

    // A run that fails leaves the file as it was.
    HostileFolder hostile;
    const Result thrown =
        RunShell("HOSTILE_THROW_AFTER=100 " + Command({"predator", "-n", "50", "--plugin",
                                                       hostile.plugin, "--json", "-o", file}));
    EXPECT_EQ(thrown.status, 1);
    EXPECT_NE(thrown.err.find(file), std::string::npos) << thrown.err;
    EXPECT_EQ(ReadFile(file),
              RunVarnsRoll({"human", "-n", "40", "--seed", "5", "--format", "csv"}).out);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

// Waits until the folder holds a temporary file of varns-roll's (its run has begun writing),
// or the process has ended. True in the first case.
bool AwaitTemporaryFile(const Scratch& scratch, pid_t pid) {
    for (int i = 0; i < 2000; ++i) {
        for (const std::string& name : scratch.Names()) {
            if (name.find(".tmp-") != std::string::npos) return true;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
        usleep(5000);
    }
    return false;
}

// A run ended by a signal while it writes a file takes its temporary file with it and still
// ends by that signal: each catchable signal whose default ends the process, sent by kill, and
// SIGXFSZ from a file size limit that the output outgrows.
TEST(VarnsRollOutput, AnInterruptedRunLeavesNoFile) {
    const Scratch logs("interrupted-logs");
    for (const NamedSignal& c : EndingSignals()) {
        const Scratch scratch("interrupted");
        const pid_t pid = StartVarnsRoll(
            {"-n", "100000000", "--json", "-o", scratch / "monsters.json"}, logs / "log");
        ASSERT_GT(pid, 0);
        const bool writing = AwaitTemporaryFile(scratch, pid);
        kill(pid, c.signal);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(writing) << c.name
                             << ": no temporary file appeared: " << ReadFile(logs / "log");
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal)
            << c.name << ": status " << status;
        EXPECT_EQ(scratch.Names(), std::vector<std::string>{})
            << c.name << ": the temporary file is left";
    }

    // `ulimit -f` of 1 MB: the write past it raises SIGXFSZ.
    const Scratch scratch("file-size");
    const pid_t pid = StartVarnsRoll({"-n", "1000000", "--json", "-o", scratch / "m.json"},
                                     logs / "log", 1 << 20);
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ)
        << "status " << status << ": " << ReadFile(logs / "log");
    EXPECT_EQ(scratch.Names(), std::vector<std::string>{}) << "the temporary file is left";
}

// A rules library that throws: the message carries its what() with status 1 (out of memory:
// status 3), and every character completed before it is in the output file whole.
TEST(VarnsRollFaults, AThrowingRulesLibraryEndsTheRunCleanly) {
    HostileFolder hostile;
    struct Case {
        const char* format;
        const char* environment;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"json", "HOSTILE_THROW_AFTER=2000", 1, "the hostile table ran dry"},
        {"csv", "HOSTILE_THROW_AFTER=2000", 1, "the hostile table ran dry"},
        {"sheet", "HOSTILE_THROW_AFTER=2000", 1, "the hostile table ran dry"},
        {"json", "HOSTILE_THROW_AFTER=2000 HOSTILE_THROW_BAD_ALLOC=1", 3, "out of memory"},
    };
    std::size_t whole = 0;
    for (const Case& c : cases) {
        const std::string format = c.format;
        SCOPED_TRACE(format + " " + c.environment);
        const std::string file = TempPath("thrown");
        const Result run = RunShell(
            std::string(c.environment) + " " +
            Command({"predator", "-n", "1000", "--plugin", hostile.plugin, "--format", format}) +
            " >" + Quote(file));
        const std::string out = ReadFile(file);
        std::remove(file.c_str());
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("terminate"), std::string::npos) << run.err;
        // Only whole predators are out, in order, as many as the same calls allowed.
        if (format == "json") {
            const std::vector<json> lines = JsonLines(out);
            ASSERT_GT(lines.size(), 10u);
            ASSERT_LT(lines.size(), 1000u);
            for (std::size_t i = 0; i < lines.size(); ++i)
                EXPECT_EQ(lines[i]["index"], i + 1);
            if (whole != 0) {
                EXPECT_EQ(lines.size(), whole);
            }
            whole = lines.size();
        } else if (format == "csv") {
            EXPECT_EQ(Lines(out).size(), whole + 1);
        } else {
            ASSERT_FALSE(out.empty());
            EXPECT_EQ(out.back(), '\n');
            EXPECT_NE(out.rfind("#" + std::to_string(whole) + ")"), std::string::npos);
            EXPECT_EQ(out.find("#" + std::to_string(whole + 1) + ")"), std::string::npos);
        }
    }
}

// Controls, C1 introducers and invalid bytes from the rules library never reach a terminal or
// a Markdown file; JSON carries the texts escaped.
TEST(VarnsRollFaults, HostileTextsReachNoTerminalRaw) {
    HostileFolder hostile;
    for (const char* format : {"sheet", "markdown"}) {
        SCOPED_TRACE(format);
        for (const char* kind : {"predator", "monster"}) {  // a human takes no table texts
            const Result result =
                RunVarnsRoll({kind, "-n", "5", "--plugin", hostile.plugin, "--format", format});
            ASSERT_EQ(result.status, 0) << result.err;
            EXPECT_NE(result.out.find("\xEF\xBF\xBD"), std::string::npos);  // U+FFFD
            EXPECT_TRUE(SafeForATerminal(result.out)) << kind;
            for (const std::string& line : Lines(result.out)) {
                if (std::string(format) == "sheet") {
                    // A line is longer than 80 columns only when it holds one word after the
                    // label; the hostile texts have many words.
                    std::size_t columns = 0;
                    for (char c : line)
                        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
                    EXPECT_LE(columns, 80u) << line;
                }
            }
        }
    }
    const Result result = RunVarnsRoll({"predator", "--plugin", hostile.plugin, "--json"});
    ASSERT_EQ(result.status, 0);
    const json predator = JsonLines(result.out).at(0);
    EXPECT_NE(predator["notes"][1]["text"].get<std::string>().find("\x1b"), std::string::npos);
}

#ifdef CMARK_GFM
// The Markdown of hostile texts, rendered by a GitHub-flavoured renderer: one heading per
// character, its tables of a value under each label (its bonuses a line), one list item per
// group of notes and one per note of a group of more (the hostile library titles every entry
// alike: the nine make one group), and no link, tag, emphasis or code of the texts' making.
TEST(VarnsRollMarkdown, HostileTextsRenderAsPlainText) {
    HostileFolder hostile;
    const std::string md = TempPath("hostile.md");
    const Result made = RunVarnsRoll(
        {"predator", "-n", "3", "--plugin", hostile.plugin, "--format", "markdown", "-o", md});
    ASSERT_EQ(made.status, 0) << made.err;
    const Result html = RunShell(GithubMarkdown(md));
    std::remove(md.c_str());
    ASSERT_EQ(html.status, 0) << html.err;
    EXPECT_EQ(Count(html.out, "<h2>"), 3u);
    EXPECT_EQ(Count(html.out, "<table>"), 3u * 3);  // attributes, pools and body
    EXPECT_EQ(Count(html.out, "<li>"), 3u * (1 + 1 + 9 + 1 + 3));  // and the 3 details
    // A row of labels over a row of values.
    EXPECT_EQ(Count(html.out, "<td"), Count(html.out, "<th "));
    for (const char* made_by_text :
         {"<a ", "<script", "<b>", "<em>", "<code>", "<del>", "<ol", "<h1", "<h3>T"}) {
        EXPECT_EQ(Count(html.out, made_by_text), 0u) << made_by_text << "\n" << html.out;
    }
    EXPECT_NE(html.out.find("[link](http://example.com)"), std::string::npos);
    EXPECT_NE(html.out.find("&lt;script&gt;"), std::string::npos);
}
#endif

TEST(VarnsRollCsv, PythonReadsBackWhatTheJsonSays) {
    const Result result =
        RunShell(std::string(PYTHON) + " " + Quote(CSV_CHECK) + " " + Quote(VARNS_ROLL));
    EXPECT_EQ(result.status, 0) << result.out << result.err;
}

TEST(VarnsRollSheet, NumbersTakeTheWidthTheyNeed) {
    const std::vector<std::pair<std::string, std::string>> inputs = {
        {"1000", "0"}, {std::to_string(INT_MIN), std::to_string(INT_MAX)}};
    for (const auto& [a, b] : inputs) {
        SCOPED_TRACE(a + " " + b);
        const Result result = RunVarnsRoll(
            {"predator", "--seed", "1", "--bonus-a", a, "--bonus-b", b, "--all-fields"});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::vector<std::string> lines = Lines(result.out);
        // The extra bonuses: a grid of rows of cell numbers, each over a row of values (the
        // legend's lines, which hold words, follow), the last value the inputs' sum.
        std::vector<std::string> numbers;
        bool in_extra = false;
        std::size_t grid_line = 0;
        for (const std::string& line : lines) {
            EXPECT_LE(line.size(), 80u) << line;
            if (line.rfind("Score bonuses", 0) == 0)
                in_extra = true;
            else if (!in_extra || line.empty() || line[0] != ' ')
                in_extra = false;
            if (!in_extra || line.find_first_not_of(" -0123456789", 15) != std::string::npos)
                continue;
            if (grid_line++ % 2 == 0) continue;  // the cell numbers
            std::istringstream words(line.substr(15));
            for (std::string word; words >> word;)
                numbers.push_back(word);
        }
        ASSERT_EQ(numbers.size(), 9u) << result.out;
        EXPECT_EQ(numbers[8],
                  std::to_string(static_cast<int>(static_cast<unsigned>(std::stoll(a)) +
                                                  static_cast<unsigned>(std::stoll(b)))));
        EXPECT_NE(result.out.find("Bonus inputs   a " + a + ", b " + b + "\n"), std::string::npos)
            << result.out;
    }
}

// The progress line shows only on a terminal that does not also show the sheets.
TEST(VarnsRollProgress, StaysOffTheTerminalThatShowsTheSheets) {
    const std::string roll = Command({"-n", "3000", "human"});
    const Scratch scratch("progress");
    const std::string typescript = " " + Quote(scratch / "typescript");
    const Result same = RunShell("script -qec " + Quote(roll) + typescript);
    ASSERT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out.find("rolling"), std::string::npos);
    EXPECT_NE(same.out.find("Simple Human"), std::string::npos);
    const Result file =
        RunShell("script -qec " + Quote(roll + " >" + Quote(scratch / "sheets")) + typescript);
    ASSERT_EQ(file.status, 0) << file.err;
    EXPECT_NE(file.out.find("rolling 3000/3000"), std::string::npos);
}

}  // namespace
