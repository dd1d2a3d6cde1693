// The command line as a table: argument lists (and VARNSGEN_SEED) against the run plan they
// make or the usage message they get, without starting the program.
#include "host/cli/cli.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using host::Kind;
using host::RunPlan;

// A plan from the defaults with some fields changed.
template <typename Change>
RunPlan Plan(Change change) {
    RunPlan plan;
    change(plan);
    return plan;
}

struct PlanCase {
    std::vector<std::string> args;
    std::optional<std::string_view> seed_variable;
    RunPlan plan;
};

TEST(ParseRun, TurnsArgumentsIntoAPlan) {
    const PlanCase cases[] = {
        {{}, std::nullopt, RunPlan{}},
        {{"human"}, std::nullopt, Plan([](RunPlan& p) { p.kind = Kind::human; })},
        {{"predator", "-n", "010", "--seed", "4294967295"}, std::nullopt, Plan([](RunPlan& p) {
             p.kind = Kind::predator;
             p.count = 10;
             p.seed = 4294967295u;
         })},
        {{"--stats"}, std::nullopt, Plan([](RunPlan& p) {
             p.stats = true;
             p.count = 1000;
         })},
        {{"--stats", "--json", "-n", "5"}, std::nullopt, Plan([](RunPlan& p) {
             p.stats = true;
             p.count = 5;
             p.format = "json";
         })},
        {{"--stats", "--format", "Sheet"}, std::nullopt, Plan([](RunPlan& p) {
             p.stats = true;
             p.count = 1000;
         })},
        {{"--format", "HTML"}, std::nullopt, Plan([](RunPlan& p) { p.format = "html"; })},
        {{"--class", "ley-line", "--index", "7"}, std::nullopt, Plan([](RunPlan& p) {
             p.class_title = "Monstrous Ley-Line Walker";
             p.index = 7;
         })},
        {{"-o", "out.csv", "--plugin", "p.so", "--bonus-a", "-2147483648", "--bonus-b", "9"},
         std::nullopt,
         Plan([](RunPlan& p) {
             p.output = "out.csv";
             p.plugin = "p.so";
             p.bonus_a = -2147483647 - 1;
             p.bonus_b = 9;
         })},
        // VARNSGEN_SEED seeds a run without --seed; empty counts as unset; --seed wins, and
        // then the variable is not read at all.
        {{}, "5", Plan([](RunPlan& p) { p.seed = 5u; })},
        {{}, "", RunPlan{}},
        {{"--seed", "7"}, "5", Plan([](RunPlan& p) { p.seed = 7u; })},
        {{"--seed", "7"}, "junk", Plan([](RunPlan& p) { p.seed = 7u; })},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const host::ParseResult result = host::ParseRun(c.args, c.seed_variable);
        ASSERT_EQ(result.action, host::ParseResult::run) << result.text;
        EXPECT_TRUE(result.plan == c.plan);
    }
}

struct ErrorCase {
    std::vector<std::string> args;
    std::optional<std::string_view> seed_variable;
    std::vector<std::string> named;        // in the message
    std::vector<std::string> not_named{};  // not in it
};

TEST(ParseRun, RefusesWhatItCannotRunNamingTheBadWord) {
    const ErrorCase cases[] = {
        {{"dragon"}, std::nullopt, {"unknown kind 'dragon'"}},
        {{"--frobnicate"}, std::nullopt, {"--frobnicate"}, {"kind"}},
        {{"-n", "0"}, std::nullopt, {"-n 0: not within 1 to 100000000"}},
        {{"-n", "0x10"}, std::nullopt, {"-n 0x10: not a decimal number"}},
        {{"--seed", ""}, std::nullopt, {"--seed needs a number"}},
        {{}, "x5", {"VARNSGEN_SEED x5: not a decimal number", "environment"}},
        {{}, "4294967296", {"VARNSGEN_SEED 4294967296: not within 0 to 4294967295"}},
        {{"--format", ""}, std::nullopt, {"--format needs a format name"}},
        {{"--format", "xml"},
         std::nullopt,
         {"unknown format 'xml'", "sheet|markdown|json|csv|html"}},
        {{"--json", "--format", "json"}, std::nullopt, {"--json is short for --format json"}},
        {{"--stats", "--format", "Markdown"},
         std::nullopt,
         {"--stats --format markdown", "sheet, json, csv, html"}},
        {{"--index", "0"}, std::nullopt, {"--index 0: not within 1"}},
        {{"--index", "3", "-n", "3"}, std::nullopt, {"--index prints one character: drop -n"}},
        {{"--index", "3", "--stats"}, std::nullopt, {"drop --index"}},
        {{"-o", ""}, std::nullopt, {"-o needs a file name"}},
        {{"--plugin", ""}, std::nullopt, {"--plugin needs a path"}},
        {{"human", "--class", "mage"},
         std::nullopt,
         {"not a human", "Demonic TW-Cyborg", "Monstrous Master Sorcerer"}},
        {{"--class", "master"},
         std::nullopt,
         {"--class 'master' names more than one of the classes:\n"
          "  Supernatural Master Psionicist\n  Monstrous Master Sorcerer"},
         {"Demonic TW-Cyborg", "Mystic"}},
        {{"--class", "dragon"},
         std::nullopt,
         {"--class 'dragon' names none of the classes:", "Demonic TW-Cyborg",
          "Monstrous Master Sorcerer"}},
        {{"pick"}, std::nullopt, {"pick needs at least one KIND:SEED:INDEX"}},
        {{"pick", "monster:7"}, std::nullopt, {"'monster:7' names no character"}},
        {{"pick", "monster:7:3:1"}, std::nullopt, {"names no character"}},
        {{"pick", "dragon:7:3"}, std::nullopt, {"unknown kind 'dragon'"}},
        {{"pick", "human:4294967296:1"}, std::nullopt, {"seed 4294967296: not within"}},
        {{"pick", "human:1:0"}, std::nullopt, {"index 0: not within 1 to 100000000"}},
        {{"pick", "human:1:1:x:0"}, std::nullopt, {"bonus_input_a x: not a decimal number"}},
        {{"pick", "human:1:1", "--seed", "3"}, std::nullopt, {"--seed"}},
        {{"pick", "human:1:1", "--stats"}, std::nullopt, {"--stats"}},
        {{"--keep", "human:1:1", "--index", "2"}, std::nullopt, {"drop --index"}},
        {{"--keep", "human:1:1", "--stats"}, std::nullopt, {"drop --keep"}},
        {{"--serve-page", "/roll?n=1"}, std::nullopt, {"add --format html"}},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const host::ParseResult result = host::ParseRun(c.args, c.seed_variable);
        ASSERT_EQ(result.action, host::ParseResult::usage_error);
        for (const std::string& word : c.named)
            EXPECT_NE(result.text.find(word), std::string::npos) << result.text;
        for (const std::string& word : c.not_named)
            EXPECT_EQ(result.text.find(word), std::string::npos) << result.text;
    }
}

// --help, --version and --list-classes print and stop; the help fits 80 columns and says how
// seeds work.
TEST(ParseRun, PrintsHelpVersionAndClasses) {
    const host::ParseResult help = host::ParseRun({"--help"}, "junk");
    ASSERT_EQ(help.action, host::ParseResult::print);
    std::size_t at = 0;
    for (std::size_t end; (end = help.text.find('\n', at)) != std::string::npos; at = end + 1)
        EXPECT_LE(end - at, 80u) << help.text.substr(at, end - at);
    for (const char* word : {"VARNSGEN_SEED", "--index K", "seed S, #K", "--seed S --index K",
                             "--stats takes --format"}) {
        EXPECT_NE(help.text.find(word), std::string::npos) << word;
    }
    const host::ParseResult version = host::ParseRun({"--version"}, std::nullopt);
    EXPECT_EQ(version.action, host::ParseResult::print);
    EXPECT_EQ(version.text.rfind("varns-roll ", 0), 0u);
    const host::ParseResult classes = host::ParseRun({"--list-classes"}, std::nullopt);
    EXPECT_EQ(classes.action, host::ParseResult::print);
    EXPECT_EQ(classes.text.find("Demonic TW-Cyborg\nMonstrous Ley-Line Walker\n"), 0u);
}

}  // namespace
