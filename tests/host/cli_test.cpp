// The command line as a table: argument lists (and VARNSGEN_SEED) against the run plan they
// make or the usage message they get, without starting the program.
#include "host/cli/cli.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/formats/formats.h"

namespace {

using host::Kind;
using host::RunPlan;

// A plan from the defaults with some fields changed.
template <typename Change>
RunPlan Plan(Change change) {
    // Each case starts from a default-constructed plan and names only the fields its arguments
    // should change. The whole plan is compared later, so a field that moves without being named
    // here fails the case too.
    RunPlan plan;
    change(plan);
    return plan;
}

// One row of the table: the words after the program's name, the text of VARNSGEN_SEED, and the
// whole plan both should give.
struct PlanCase {
    std::vector<std::string> args;
    std::string_view seed_variable;  // "": not set
    RunPlan plan;
};

// Each row goes through ParseRun alone, so defaults, spellings and precedence are checked without
// rolling anything. A new field in the plan is covered by these rows once its operator== compares
// it.
TEST(ParseRun, TurnsArgumentsIntoAPlan) {
    const PlanCase cases[] = {
        {{}, "", RunPlan{}},
        {{"human"}, "", Plan([](RunPlan& p) { p.kind = Kind::human; })},
        {{"predator", "-n", "010", "--seed", "4294967295"}, "", Plan([](RunPlan& p) {
             // The count "010" must come out as ten: a leading zero does not make it octal, which
             // would give 8. The seed is 2^32 - 1, the highest one accepted.
             p.kind = Kind::predator;
             p.count = 10;
             p.seed = 4294967295u;
         })},
        {{"--stats"}, "", Plan([](RunPlan& p) {
             // --stats without -n raises the count to 1000; the next row shows that a count given
             // by hand wins over that.
             p.stats = true;
             p.count = 1000;
         })},
        {{"--stats", "--json", "-n", "5"}, "", Plan([](RunPlan& p) {
             // --json lands in the same field as --format json would, so the plan holds no
             // separate flag for it.
             p.stats = true;
             p.count = 5;
             p.format = "json";
         })},
        {{"--stats", "--format", "Sheet"}, "", Plan([](RunPlan& p) {
             // The format is not set here on purpose: "Sheet" must fold to the very string a
             // default plan already holds, or the comparison fails.
             p.stats = true;
             p.count = 1000;
         })},
        {{"--format", "HTML"}, "", Plan([](RunPlan& p) { p.format = "html"; })},
        {{"--format", "html", "--card", "index3x5", "--paper", "letter"}, "", Plan([](RunPlan& p) {
             // Card and paper are accepted here because the format is html; the refusals further
             // down show the same options turned away without it.
             p.format = "html";
             p.card = host::CardSize::index3x5;
             p.paper = host::Paper::letter;
         })},
        // Kinds ignore case as formats do; values attach with = or to a short name; -- ends
        // the options; a value may start with '-'.
        {{"Human", "--count=3", "-q"}, "", Plan([](RunPlan& p) {
             p.kind = Kind::human;
             p.count = 3;
             p.quiet = true;
         })},
        {{"-n3", "-o-", "--bonus-b", "-7", "--", "PREDATOR"}, "", Plan([](RunPlan& p) {
             // "-n3" and "-o-" carry their values in the same word, and "-7" is read as the value
             // of --bonus-b, not as an option. PREDATOR is still taken as the kind after "--".
             p.kind = Kind::predator;
             p.count = 3;
             p.output = "-";
             p.bonus_b = -7;
         })},
        {{"--class", "ley-line", "--index", "7"}, "", Plan([](RunPlan& p) {
             // A part of a title in lower case is enough when it fits one class, and the plan then
             // holds the full title, not the word typed. The kind stays as in the default plan.
             p.class_title = "Monstrous Ley-Line Walker";
             p.index = 7;
         })},
        {{"-o", "out.csv", "--plugin", "p.so", "--bonus-a", "-2147483648", "--bonus-b", "9"},
         "",
         Plan([](RunPlan& p) {
             p.output = "out.csv";
             p.plugin = "p.so";
             // The number 2147483648 does not fit an int, so the lowest int is written as a
             // subtraction that stays an int at every step.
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
        // Adds the argument list to any failure in this round of the loop, since all rows share
        // the same few check lines.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const host::ParseResult result = host::ParseRun(c.args, c.seed_variable);
        // A wrong action ends the test here, with the usage message shown, because the plan of a
        // refused command line is not worth comparing.
        ASSERT_EQ(result.action, host::ParseResult::run) << result.text;
        // Compares the plans as a whole through operator==. A failure says only that they differ,
        // so the trace above is what identifies the row.
        EXPECT_TRUE(result.plan == c.plan);
    }
}

// A refused command line with fragments its message must hold and fragments it must not. The last
// field has a default, so most rows leave it out.
struct ErrorCase {
    std::vector<std::string> args;
    std::string_view seed_variable;        // "": not set
    std::vector<std::string> named;        // in the message
    std::vector<std::string> not_named{};  // not in it
};

// Covers the rules for single values and for options that clash. The messages are matched by
// fragments, so wording around the bad word and its limits can change without touching the table.
TEST(ParseRun, RefusesWhatItCannotRunNamingTheBadWord) {
    // The numbers sit just outside their ranges: 0 is one below the lowest count and 4294967296
    // one above the highest seed. For --class, "master" fits two titles and must list those two
    // alone, which is what the forbidden fragments check, while "dragon" fits none and gets the
    // list of classes.
    const ErrorCase cases[] = {
        {{"dragon"}, "", {"unknown kind 'dragon'"}},
        {{"--frobnicate"}, "", {"--frobnicate"}, {"kind"}},
        {{"-n", "0"}, "", {"-n 0: not within 1 to 100000000"}},
        {{"-n", "0x10"}, "", {"-n 0x10: not a decimal number"}},
        {{"--seed", ""}, "", {"--seed needs a number"}},
        {{}, "x5", {"VARNSGEN_SEED x5: not a decimal number", "environment"}},
        {{}, "4294967296", {"VARNSGEN_SEED 4294967296: not within 0 to 4294967295"}},
        {{"--format", ""}, "", {"--format needs a format name"}},
        {{"--format", "xml"}, "", {"unknown format 'xml'", "sheet|markdown|json|csv|html"}},
        {{"--json", "--format", "json"}, "", {"--json is short for --format json"}},
        {{"--stats", "--format", "Markdown"},
         "",
         {"--stats --format markdown", "sheet, json, csv, html"}},
        {{"--index", "0"}, "", {"--index 0: not within 1"}},
        {{"--index", "3", "-n", "3"}, "", {"--index prints one character: drop -n"}},
        {{"--index", "3", "--stats"}, "", {"drop --index"}},
        {{"-o", ""}, "", {"-o needs a file name"}},
        {{"--plugin", ""}, "", {"--plugin needs a path"}},
        {{"-n", "2", "--count", "3"}, "", {"--count is given twice (2 and 3): give it once"}},
        {{"human", "monster"}, "", {"one kind", "'human' and 'monster'"}},
        {{"--seed", "1", "serve"}, "", {"serve is a command: put it first"}},
        {{"--json=yes"}, "", {"--json takes no value"}},
        {{"-x"}, "", {"unknown option -x: see varns-roll --help"}},
        {{"human", "--class", "mage"},
         "",
         {"not a human", "Demonic TW-Cyborg", "Monstrous Master Sorcerer"}},
        {{"--class", "master"},
         "",
         {"--class 'master' names more than one of the classes; give more of the title:\n"
          "  Supernatural Master Psionicist\n  Monstrous Master Sorcerer"},
         {"Demonic TW-Cyborg", "Mystic"}},
        {{"--class", "dragon"},
         "",
         {"--class 'dragon' names none of the classes:", "Demonic TW-Cyborg",
          "Monstrous Master Sorcerer"}},
        {{"pick"}, "", {"pick needs at least one KIND:SEED:INDEX"}},
        {{"pick", "monster:7"}, "", {"'monster:7' names no character"}},
        {{"pick", "monster:7:3:1"}, "", {"names no character"}},
        {{"pick", "dragon:7:3"}, "", {"unknown kind 'dragon'"}},
        {{"pick", "human:4294967296:1"}, "", {"seed 4294967296: not within"}},
        {{"pick", "human:1:0"}, "", {"index 0: not within 1 to 100000000"}},
        {{"pick", "human:1:1:x:0"}, "", {"bonus_input_a x: not a decimal number"}},
        {{"pick", "human:1:1", "--seed", "3"}, "", {"varns-roll pick takes no --seed"}},
        {{"pick", "human:1:1", "--stats"}, "", {"--stats"}},
        {{"--keep", "human:1:1", "--index", "2"}, "", {"drop --index"}},
        {{"--keep", "human:1:1", "--stats"}, "", {"drop --keep"}},
        {{"--serve-page", "/roll?n=1"}, "", {"add --format html"}},
        {{"--card", "poker"}, "", {"--card lays out cards: add --format html"}},
        {{"--paper", "a4", "--json"}, "", {"--paper lays out cards: add --format html"}},
        {{"--format", "html", "--stats", "--card", "poker"}, "", {"drop --card"}},
        {{"--format", "html", "--card", "tarot"}, "", {"unknown card size 'tarot': choose flow"}},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const host::ParseResult result = host::ParseRun(c.args, c.seed_variable);
        // Stops before the text is searched, as an accepted command line has no refusal to look
        // into.
        ASSERT_EQ(result.action, host::ParseResult::usage_error);
        for (const std::string& word : c.named)
            EXPECT_NE(result.text.find(word), std::string::npos) << result.text;
        // Guards against a message that says too much, such as listing all the classes where only
        // the matching ones help.
        for (const std::string& word : c.not_named)
            EXPECT_EQ(result.text.find(word), std::string::npos) << result.text;
    }
}

// Every mistyped word gets the nearest valid one, in the words of varns-roll, and no
// parser's own wording.
// A pick's kind folds case and gets the nearest kind, as a run's kind does.
TEST(ParsePick, KindsFoldCaseAndGetTheNearest) {
    // One pick and one error string serve all the calls below, so each check reads what the latest
    // call left in them.
    host::Pick pick;
    std::string error;
    EXPECT_TRUE(host::ParsePick("MONSTER:7:1", pick, error)) << error;
    // Writing the pick back gives the kind in lower case, so the text does not depend on how the
    // user typed it.
    EXPECT_EQ(host::PickText(pick), "monster:7:1");
    std::vector<host::Pick> picks;
    // Picks in one string are parted by spaces. The first has three parts and the second five;
    // each comes back with as many parts as it was given, so bonuses left out are not written as
    // zeros.
    EXPECT_TRUE(host::ParsePicks("Human:1:1 pReDaToR:2:3:4:5", picks, error)) << error;
    EXPECT_EQ(host::PicksText(picks), "human:1:1 predator:2:3:4:5");
    // The first two are a letter short of a kind and get one suggestion, the second only because
    // case is folded before comparing. "dragon" is near none, so all three kinds are offered. The
    // message quotes the word as typed.
    const std::pair<const char*, const char*> typos[] = {
        {"monstr:7:1", "'monstr:7:1': unknown kind 'monstr': did you mean monster?"},
        {"PREDATR:7:1", "'PREDATR:7:1': unknown kind 'PREDATR': did you mean predator?"},
        {"dragon:7:1", "'dragon:7:1': unknown kind 'dragon': choose human, predator or monster"},
    };
    for (const auto& [text, message] : typos) {
        EXPECT_FALSE(host::ParsePick(text, pick, error)) << text;
        // The whole message is compared, so the quoted pick, the bad word and the advice are all
        // fixed.
        EXPECT_EQ(error, message);
    }
}

// The message must match to the letter here, unlike the fragments above, since the suggestion
// itself is what is tested.
TEST(ParseRun, SuggestsTheNearestWordForEveryMistypedOne) {
    struct Typo {
        std::vector<std::string> args;
        std::string message;
    };
    // Option names keep their case, so "--Seed" is a mistake, while "MARKDWN" is folded first and
    // still finds markdown. A word near nothing, such as "--frobnicate", is sent to the help. In
    // "--format --json" the second word counts as an option, so the format is missing. That
    // message takes its list from FormatNames and follows any new format.
    const Typo cases[] = {
        {{"--formt", "json"}, "unknown option --formt: did you mean --format?"},
        {{"-count", "2"}, "unknown option -count: did you mean --count?"},
        {{"--Seed", "2"}, "unknown option --Seed: did you mean --seed?"},
        {{"--list-clases"}, "unknown option --list-clases: did you mean --list-classes?"},
        {{"--frobnicate"}, "unknown option --frobnicate: see varns-roll --help for the options"},
        {{"--port", "80"},
         "--port is an option of varns-roll serve, not of a roll: put serve first (varns-roll "
         "serve --port N)"},
        {{"-n"}, "-n needs a number after it: give -n N"},
        {{"--format", "--json"},
         "--format needs a format (" + host::FormatNames(", ") +
             ") after it: give --format FORMAT"},
        {{"serv"}, "unknown kind 'serv': did you mean serve?"},
        {{"predatr"}, "unknown kind 'predatr': did you mean predator?"},
        {{"--format", "jsno"}, "unknown format 'jsno': did you mean json?"},
        {{"--format", "MARKDWN"}, "unknown format 'MARKDWN': did you mean markdown?"},
        {{"--format", "html", "--card", "pokr"}, "unknown card size 'pokr': did you mean poker?"},
        {{"--format", "html", "--paper", "leter"}, "unknown paper 'leter': did you mean letter?"},
        {{"--class", "sorcr"},
         "--class 'sorcr' names none of the classes: did you mean sorcerer (Monstrous Master "
         "Sorcerer)?"},
        {{"--class", "cybrog"},
         "--class 'cybrog' names none of the classes: did you mean cyborg (Demonic "
         "TW-Cyborg)?"},
    };
    for (const Typo& c : cases) {
        const host::ParseResult result = host::ParseRun(c.args, "");
        EXPECT_EQ(result.action, host::ParseResult::usage_error) << c.message;
        EXPECT_EQ(result.text, c.message);
    }
}

// An option that a command would ignore is a usage error; -o goes with the texts that are
// written like a run's output.
TEST(ParseRun, RefusesOptionsThatWouldChangeNothing) {
    // Some rows give the full sentence and others only its telling part, so the check below
    // searches for the text and does not compare it. "-o" and "--output" are both listed because
    // the message must repeat the spelling the user chose.
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"--list-classes", "--json"},
         "--list-classes prints the class titles and stops: --json changes nothing; drop it"},
        {{"--print-rules", "--seed", "3"},
         "--print-rules prints the built-in rules and stops: --seed changes nothing; drop it"},
        {{"human", "--print-rules"}, "the kind 'human' changes nothing"},
        {{"--version", "-o", "v"}, "--version prints the version and stops: -o changes nothing"},
        {{"--version", "--list-classes"}, "--list-classes changes nothing"},
        {{"--version", "--output", "v"}, "--output changes nothing"},
        {{"--help", "-o", "h"}, "--help prints to standard output: drop -o"},
    };
    for (const auto& [args, message] : refused) {
        const host::ParseResult result = host::ParseRun(args, "");
        EXPECT_EQ(result.action, host::ParseResult::usage_error) << message;
        EXPECT_NE(result.text.find(message), std::string::npos) << result.text;
    }
    // These two print texts that can be long, so -o and -q are accepted with them and the file
    // name must reach the plan even though nothing is rolled.
    for (const char* option : {"--list-classes", "--print-rules"}) {
        const host::ParseResult result = host::ParseRun({option, "-o", "t.txt", "-q"}, {});
        EXPECT_EQ(result.action, host::ParseResult::print) << option;
        EXPECT_EQ(result.plan.output, "t.txt") << option;
    }
    // --quiet is let through with --version, where -o was refused above.
    EXPECT_EQ(host::ParseRun({"--version", "--quiet"}, {}).action, host::ParseResult::print);
    // --help shows the options whatever else is given.
    EXPECT_EQ(host::ParseRun({"--seed", "3", "--help"}, {}).action, host::ParseResult::print);
}

TEST(ParseServe, TakesServesOptionsThroughTheSameTable) {
    using host::ServeParseResult;
    // No arguments at all is a valid serve command and must leave every default as it is.
    const ServeParseResult plain = host::ParseServe({});
    ASSERT_EQ(plain.action, ServeParseResult::serve);
    EXPECT_TRUE(plain.plan == host::ServePlan{});
    // The values sit on the ends of their ranges where those are known from the messages below:
    // port 0 is the lowest and timeout 3600 the highest. "--port=0" also tries the attached form.
    const ServeParseResult all =
        host::ParseServe({"--port=0", "--jobs", "3", "--queue", "0", "--timeout", "3600",
                          "--max-header", "1024", "--rules", "r.toml", "--plugin", "p.so", "-q"});
    ASSERT_EQ(all.action, ServeParseResult::serve) << all.text;
    EXPECT_EQ(all.plan.port, 0);
    EXPECT_EQ(all.plan.jobs, 3u);
    EXPECT_EQ(all.plan.queue, 0u);
    EXPECT_EQ(all.plan.timeout_seconds, 3600u);
    EXPECT_EQ(all.plan.max_header, 1024u);
    EXPECT_EQ(all.plan.rules, "r.toml");
    EXPECT_EQ(all.plan.plugin, "p.so");
    EXPECT_TRUE(all.plan.quiet);

    // The messages speak of "varns-roll serve", not of a roll. --seed is known to the program but
    // not to this command, so it is told where it belongs and is not called unknown.
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"--port", "99999"}, "--port 99999: not within 0 to 65535"},
        {{"--prot", "1"}, "unknown option --prot: did you mean --port?"},
        {{"--jobs", "0"}, "--jobs 0: not within 1 to 1024"},
        {{"--timeout", "x"}, "--timeout x: not a decimal number; give one from 1 to 3600"},
        {{"--max-header"}, "--max-header needs a number after it: give --max-header BYTES"},
        {{"--seed", "3"},
         "varns-roll serve takes no --seed: it is an option of a roll (see varns-roll serve "
         "--help)"},
        {{"8080"}, "varns-roll serve takes options only, not '8080' (see varns-roll serve --help)"},
        {{"--rules", ""}, "--rules needs a file name, not an empty value"},
    };
    for (const auto& [args, message] : refused) {
        const ServeParseResult result = host::ParseServe(args);
        EXPECT_EQ(result.action, ServeParseResult::usage_error) << message;
        EXPECT_EQ(result.text, message);
    }
}

// Both helps fit 80 columns and list each option of their command, with its defaults.
TEST(ParseServe, HelpListsEveryServeOptionWithinEightyColumns) {
    // -h wins although a valid option comes before it, so the action is to print and not to serve.
    const host::ServeParseResult help = host::ParseServe({"--port", "1", "-h"});
    ASSERT_EQ(help.action, host::ServeParseResult::print);
    // Walks the text line by line: "at" is where a line starts and "end" its newline, so end - at
    // is the length without the newline. A line of exactly 80 passes and 81 fails.
    std::size_t at = 0;
    for (std::size_t end; (end = help.text.find('\n', at)) != std::string::npos; at = end + 1)
        EXPECT_LE(end - at, 80u) << help.text.substr(at, end - at);
    // The expected defaults are read from a fresh plan, so changing one in ServePlan needs no
    // change here, but the help must follow it.
    const host::ServePlan defaults;
    for (const std::string& word :
         {std::string("--port N"), std::string("--jobs N"), std::string("--queue N"),
          std::string("--timeout S"), std::string("--max-header BYTES"),
          std::string("--rules FILE"), std::string("--plugin PATH"), std::string("--quiet"),
          fmt::format("(default {})", defaults.port), fmt::format("(default {})", defaults.queue),
          fmt::format("(default {})", defaults.timeout_seconds),
          fmt::format("(default {})", defaults.max_header)}) {
        EXPECT_NE(help.text.find(word), std::string::npos) << word;
    }
    // Options of a roll have no place in this help, nor do bare type and range notes such as
    // ":INT".
    for (const char* roll_only : {"--seed", "--count", ":INT", "[1 - 1024]"})
        EXPECT_EQ(help.text.find(roll_only), std::string::npos) << roll_only;
}

// --help, --version and --list-classes print and stop; the help fits 80 columns and says how
// seeds work.
TEST(ParseRun, PrintsHelpVersionAndClasses) {
    // "junk" as VARNSGEN_SEED would be refused for a roll, so this also shows that --help does not
    // stumble over the variable.
    const host::ParseResult help = host::ParseRun({"--help"}, "junk");
    ASSERT_EQ(help.action, host::ParseResult::print);
    std::size_t at = 0;
    for (std::size_t end; (end = help.text.find('\n', at)) != std::string::npos; at = end + 1)
        EXPECT_LE(end - at, 80u) << help.text.substr(at, end - at);
    for (const char* word : {"VARNSGEN_SEED", "--index K", "seed S, #K", "--seed S --index K",
                             "--stats takes --format"}) {
        EXPECT_NE(help.text.find(word), std::string::npos) << word;
    }
    const host::ParseResult version = host::ParseRun({"--version"}, "");
    EXPECT_EQ(version.action, host::ParseResult::print);
    // rfind with start 0 can match only at the very beginning, so this tests the prefix and leaves
    // the version itself open.
    EXPECT_EQ(version.text.rfind("varns-roll ", 0), 0u);
    const host::ParseResult classes = host::ParseRun({"--list-classes"}, "");
    EXPECT_EQ(classes.action, host::ParseResult::print);
    // Position 0 fixes the first two titles, their order and one title to a line.
    EXPECT_EQ(classes.text.find("Demonic TW-Cyborg\nMonstrous Ley-Line Walker\n"), 0u);
}

}  // namespace
