// varns-roll with a rules file: the printed built-in rules give the same characters back, an
// edited label and row show in every format a person reads, every bad file is refused with
// status 2 before anything is rolled, and a Common without the tables function takes labels
// but not tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/catalog/classes.h"
#include "host/catalog/fixed_texts.h"
#include "host/catalog/kinds.h"
#include "host/cli/cli.h"
#include "host/formats/markdown_text.h"
#include "host/rules/rules.h"
#include "host/view/names.h"
#include "run.h"

namespace {

using namespace host_test;
namespace fs = std::filesystem;

// A folder for the test's rules files, gone when the test ends.
struct RulesFolder {
    // The member initializer runs before the constructor body, so the path is set by the time the
    // folder is created.
    fs::path dir = TempPath("rules");

    RulesFolder() { fs::create_directories(dir); }
    // Takes everything under the folder with it, including subfolders a test put there, such as
    // the plug-in folder of the labels-but-no-tables test below.
    ~RulesFolder() { fs::remove_all(dir); }

    // Binary mode keeps the bytes as given, which the invalid UTF-8 and exact-column cases rely
    // on. The stream is a temporary that closes at the end of its statement, so the file is
    // complete before the path is returned. Writing the same name again replaces the old contents.
    std::string Write(const std::string& name, const std::string& contents) const {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
};

// Uses EXPECT, not ASSERT, because googletest's fatal assertions work only in functions that
// return void. After a failure the caller goes on with whatever was printed.
std::string PrintedRules() {
    const Result printed = RunVarnsRoll({"--print-rules"});
    EXPECT_EQ(printed.status, 0) << printed.err;
    return printed.out;
}

// The output with every mention of the rules file taken out: the line "rules NAME DIGEST" under
// a heading (and Markdown's blank line after it), the cards' ", rules NAME DIGEST", JSON's field
// and CSV's cell (its column is there, empty, without a file).
std::string WithoutRules(std::string out, const std::string& stem) {
    const std::string name = stem + "(\\\\)?\\.toml\\s+[0-9a-f]{12}";  // Markdown escapes the dot
    out = std::regex_replace(out, std::regex("\nrules\\s+" + name + "\n(\n(?=\\*\\*))?"), "\n");
    for (const std::string& pattern : {"<footer class=\"rules-file\">rules " + name +
                                           "</footer>\n",                // HTML
                                       ",\"rules\":\"" + name + "\"",   // JSON
                                       "(\\\\)?,\\s+rules\\s+" + name,  // the cards
                                       name}) {                         // CSV
        out = std::regex_replace(out, std::regex(pattern), "");
    }
    return std::regex_replace(out, std::regex("\n=+\n"), "\n=\n");
}

// The first line where two outputs differ, for a short message.
std::string FirstDifference(const std::string& a, const std::string& b) {
    const std::vector<std::string> x = Lines(a), y = Lines(b);
    for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        const std::string left = i < x.size() ? x[i] : "(end)";
        const std::string right = i < y.size() ? y[i] : "(end)";
        if (left != right) return "line " + std::to_string(i + 1) + ": " + left + " | " + right;
    }
    return "";
}

TEST(VarnsRollRules, ThePrintedBuiltInRulesGiveTheSameCharactersInEveryFormat) {
    const RulesFolder folder;
    // The stem "printed" must stay the same as the one handed to WithoutRules below, or the
    // mentions of the file would not be taken out.
    const std::string file = folder.Write("printed.toml", PrintedRules());
    const std::vector<std::vector<std::string>> cases = {
        {"monster", "-n", "30", "--seed", "7"},
        {"monster", "-n", "30", "--seed", "4242", "--format", "markdown"},
        {"predator", "-n", "10", "--seed", "9", "--json"},
        {"monster", "-n", "10", "--seed", "11", "--format", "csv"},
        {"human", "-n", "5", "--seed", "3", "--format", "html"},
        {"monster", "--stats", "-n", "300", "--seed", "5"},
        {"monster", "--stats", "-n", "300", "--seed", "5", "--format", "json"},
    };
    // A copy of each case, because the loop appends --rules to it after the plain run.
    for (std::vector<std::string> args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Result plain = RunVarnsRoll(args);
        args.insert(args.end(), {"--rules", file});
        const Result ruled = RunVarnsRoll(args);
        ASSERT_EQ(plain.status, 0) << plain.err;
        ASSERT_EQ(ruled.status, 0) << ruled.err;
        EXPECT_EQ(ruled.err, "");
        // Guards the comparison below: if the rules file were ignored, the two outputs would match
        // trivially and the test would prove nothing.
        EXPECT_NE(ruled.out, plain.out) << "the output names the rules file";
        EXPECT_NE(ruled.out.find("printed"), std::string::npos);
        // The plain output goes through WithoutRules too, though it names no file, because the
        // heading's rule has to be shortened on both sides.
        EXPECT_EQ(
            FirstDifference(WithoutRules(ruled.out, "printed"), WithoutRules(plain.out, "printed")),
            "");
    }
}

// The printed file with a label and a damage row changed.
std::string Edited(std::string rules) {
    // Changes the first match only. A text that is not found is reported and then skipped, since
    // std::string::replace at npos would throw.
    const auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = rules.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) rules.replace(at, from.size(), to);
    };
    // Only the value changes. The key before the equals sign is what ties the label to its place.
    replace("speed = \"Speed\"", "speed = \"Swiftness\"");
    replace("bonuses = \"Bonuses\"", "bonuses = \"Knacks\"");
    // The "2d4MD: Claws- " start is kept and only the words after it change, so the dice of the
    // row stay as they were.
    replace("\"2d4MD: Claws- Hooked and black\"", "\"2d4MD: Claws- Glass-edged\"");
    return rules;
}

TEST(VarnsRollRules, AnEditedLabelAndRowShowOnTheSheetMarkdownCardsAndSummary) {
    const RulesFolder folder;
    const std::string file = folder.Write("mine.toml", Edited(PrintedRules()));
    const Result sheet = RunVarnsRoll({"--rules", file, "--seed", "7"});
    ASSERT_EQ(sheet.status, 0) << sheet.err;
    EXPECT_NE(sheet.out.find("Swiftness"), std::string::npos) << sheet.out;
    EXPECT_EQ(sheet.out.find("Speed "), sheet.out.find("Speed bonus")) << "only in bonus names";
    EXPECT_NE(sheet.out.find("\nKnacks: Alertness +2 \u00B7 Pounce +1 \u00B7 "), std::string::npos)
        << "the bonuses named under their label";
    EXPECT_TRUE(std::regex_search(sheet.out, std::regex("\n  Skills: +-\n"))) << "a dash";
    EXPECT_TRUE(std::regex_search(sheet.out, std::regex("\n=+\nrules mine\\.toml [0-9a-f]{12}\n")))
        << "the rules on a line of their own";

    for (const std::vector<std::string>& args : {std::vector<std::string>{"--format", "markdown"},
                                                 {"--format", "html"},
                                                 {"--stats"},
                                                 {"--stats", "--format", "html"}}) {
        std::vector<std::string> all = {"--rules", file, "--seed", "7", "-n", "3"};
        all.insert(all.end(), args.begin(), args.end());
        const Result result = RunVarnsRoll(all);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("Swiftness"), std::string::npos) << args[1];
        EXPECT_NE(result.out.find("rules mine"), std::string::npos) << args[1];
    }
    const Result cards = RunVarnsRoll({"--rules", file, "--seed", "7", "--format", "html"});
    EXPECT_NE(cards.out.find("Knacks:</span> <span title=\""), std::string::npos);
    EXPECT_NE(cards.out.find("<dt>Skills</dt><dd class=\"fill\""), std::string::npos);
    const Result csv = RunVarnsRoll({"--rules", file, "--seed", "7", "--format", "csv"});
    EXPECT_NE(csv.out.find(",speed,"), std::string::npos) << "CSV keeps its machine names";

    const Result predators = RunVarnsRoll({"predator", "--rules", file, "-n", "60", "--json"});
    ASSERT_EQ(predators.status, 0) << predators.err;
    EXPECT_NE(predators.out.find("2d4MD: Claws- Glass-edged"), std::string::npos);
    EXPECT_EQ(predators.out.find("Hooked and black"), std::string::npos);
}

TEST(VarnsRollRules, EveryBadFileGivesItsMessageAndStatusTwoAndRollsNothing) {
    const RulesFolder folder;
    // Each message is searched for as part of stderr, so most rows give only its tail. Lines and
    // columns count from 1: in the unclosed string, `rows = ["Moss", "Rust]` is 22 characters long
    // and the error stands at column 23, the end of the line. The title case points at the opening
    // quote in column 19, and its title is 16 bytes, one over the limit. In the invalid UTF-8
    // case, byte C3 needs a continuation byte after it, which 28 is not.
    const struct {
        std::string contents;
        std::string message;
    } cases[] = {
        {"[labels\n", "varns-roll: " + folder.dir.string() +
                          "/bad.toml:1:8: a table header ends with ]: [tables.NAME]\n"},
        {"[labels]\nsped = \"Pace\"\n",
         "bad.toml:2:1: [labels]: unknown label \"sped\": did you mean `speed`?\n"},
        {"[tables.magik]\nrows = [\"x\"]\n", "unknown table \"magik\": did you mean `magic`?"},
        {"[labels]\nspeed = 7\n", "must be a string in quotes, not an integer"},
        {"[tables.food]\nrows = [{ title = \"A title of 17 b.\", text = \"x\" }]\n",
         "bad.toml:2:19: [tables.food] row 1: the title is 16 bytes long; the limit is 15: "
         "shorten it\n"},
        {"[tables.food]\ntitle = \"F\"\nrows = [\"" + std::string(300, 'x') + "\"]\n",
         "the text is 300 bytes long; the limit is 255"},
        {"[tables.food]\nrows = [\"Moss\", \"Rust]\n",
         "bad.toml:2:23: a string is not closed before the end of the line: end it with a quote "
         "on the same line\n"},
        {"[labels]\nspeed = \"\xC3\x28\"\n", "bad.toml:2:"},
        {"[labels]\nspeed = \"a\\u0007\"\n", "control character U+0007"},
        {"[tables.magic]\ntitle = \"M\"\nrows = [\"a\", \"b\"]\n",
         "has 2 different texts; the demon mystic draws five magic powers"},
        {"[tables.damage]\ntitle = \"D\"\nrows = [\"a\"]\n", "has 1 row; the predator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents.substr(0, 60));
        // The same name each time, so each case replaces the one before and every expected
        // position can say bad.toml.
        const std::string file = folder.Write("bad.toml", c.contents);
        const Result result = RunVarnsRoll({"--rules", file, "--seed", "7"});
        EXPECT_EQ(result.status, 2);
        // An empty stdout shows that the file is checked before the first character is written.
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Whatever the particular fault, the user is also told that no part of the file was
        // applied.
        EXPECT_NE(result.err.find("changes nothing: nothing is rolled"), std::string::npos);
    }
    const Result missing = RunVarnsRoll({"--rules", (folder.dir / "none.toml").string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("none.toml: cannot read the rules file"), std::string::npos);
    // An empty value is refused as a missing name and is not treated as if --rules had not been
    // given.
    const Result empty = RunVarnsRoll({"--rules", ""});
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.err.find("--rules needs a file name"), std::string::npos);
}

// The file's bytes are counted as they are read, whatever size it shows: an endless pipe and
// /proc/kallsyms (size 0, megabytes long) stop at the limit; a file that cannot be read is a
// usage error with the system's reason, at the command line and at serve's start-up alike.
TEST(VarnsRollRules, TheFileIsReadUpToItsLimitAndAReadErrorSaysWhy) {
    const RulesFolder folder;
    struct Case {
        std::string shell;  // varns-roll's arguments after it, as sh reads them
        std::string message;
    };
    // 1048576 bytes is 1024 * 1024. /dev/zero never ends, so those two cases can finish only if
    // reading stops at the limit and does not wait for the end of the input. The serve cases
    // expect the same refusal before any serving begins.
    std::vector<Case> cases = {
        {"--rules /proc/self/mem",
         "/proc/self/mem: cannot read the rules file: Input/output error"},
        {"--rules " + Quote(folder.dir.string()), "cannot read the rules file: Is a directory"},
        {"--rules /dev/stdin < /dev/zero",
         "/dev/stdin: the rules file is longer than 1048576 bytes, the limit"},
        {"serve --rules /proc/self/mem", "cannot read the rules file: Input/output error"},
        {"serve --rules /dev/stdin < /dev/zero", "longer than 1048576 bytes"},
    };
    // Not every system has this file, so the case is added only where it exists.
    if (fs::exists("/proc/kallsyms")) {
        cases.push_back({"--rules /proc/kallsyms", "longer than 1048576 bytes"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shell);
        // The program's path is quoted but the arguments are not, since the shell has to see the
        // "<" as a redirection.
        const Result result = RunShell(Quote(VARNS_ROLL) + " " + c.shell);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // The C++ runtime prints "terminate called" when an exception escapes, so this tells a
        // reported error from a crash.
        EXPECT_EQ(result.err.find("terminate"), std::string::npos) << result.err;
    }
}

// -o naming the rules file, by any of its names, is a usage error before anything is read or
// rolled: the file stays as it was.
TEST(VarnsRollRules, TheRulesFileIsNoOutputByAnyOfItsNames) {
    const RulesFolder folder;
    const std::string rules = folder.Write("r.toml", PrintedRules());
    const std::string hard = (folder.dir / "hard.toml").string();
    const std::string soft = (folder.dir / "soft.toml").string();
    fs::create_hard_link(rules, hard);
    fs::create_symlink("r.toml", soft);
    const std::string before = ReadFile(rules);
    const std::vector<std::string> cases[] = {
        {"--rules", rules, "-o", rules},
        {"--rules", rules, "-o", hard},
        {"--rules", soft, "-o", hard},
        {"--rules", rules, "-o", (folder.dir / "." / "soft.toml").string(), "--stats"},
        {"pick", "human:1:1", "--rules", hard, "-o", soft},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Result result = RunVarnsRoll(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("is the rules file"), std::string::npos) << result.err;
        EXPECT_TRUE(ReadFile(rules) == before) << "the rules file changed";
        EXPECT_EQ(Scratch::Listing(folder.dir),
                  (std::vector<std::string>{"hard.toml", "r.toml", "soft.toml"}));
    }
    // Another file beside it is written as ever.
    const Result beside = RunVarnsRoll({"--rules", rules, "-o", (folder.dir / "x").string()});
    EXPECT_EQ(beside.status, 0) << beside.err;
    fs::remove(folder.dir / "x");
}

// A user's text in a message (a file name, a value) reaches the terminal in the readable form
// on every line that names it, on the command line and in serve: no escape sequence, no
// reordering control, no invalid UTF-8.
TEST(VarnsRollMessages, EveryLineShowsTheUsersTextsMadeSafe) {
    const RulesFolder folder;
    // U+FFFD, the replacement character, in UTF-8. The test expects it in place of whatever cannot
    // be shown.
    const std::string fffd = "\xEF\xBF\xBD";
    const std::string bad = "[labels]\nspeed = 7\n";
    // In order: an escape sequence that turns terminal text red, a byte that never occurs in
    // UTF-8, and U+202E, which makes the text after it display right to left.
    const std::string names[] = {"\x1b[31mred.toml", "bad\xFF.toml", "\xE2\x80\xAElmth.toml"};
    for (const std::string& name : names) {
        const std::string file = folder.Write(name, bad);
        // Four ways a name can reach a message: a file with a bad value, the same file given to
        // serve, a file that does not exist, and an unknown format name.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--rules", file, "human"},
              {"serve", "--port", "0", "--rules", file},
              {"--rules", (folder.dir / ("none" + name)).string()},
              {"--format", name}}) {
            SCOPED_TRACE(::testing::PrintToString(args));
            const Result result = RunVarnsRoll(args);
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
            EXPECT_EQ(result.err.find('\xFF'), std::string::npos) << result.err;
            EXPECT_EQ(result.err.find("\xE2\x80\xAE"), std::string::npos) << result.err;
            // Every line that names the file shows it the same way.
            std::size_t naming = 0;
            for (const std::string& line : Lines(result.err))
                naming += line.find(fffd) != std::string::npos;
            // Each name holds one character that has to be replaced, so lines with U+FFFD are the
            // lines that show the name. A rules file must be named on at least two lines, a format
            // on at least one. The raw-byte checks above would also pass if the name were left
            // out, which this count rules out.
            EXPECT_GE(naming, args[0] == "--format" ? 1u : 2u) << result.err;
        }
    }
}

// A line break in a user's text (a file name, a kind, a value, a pick) cannot split a message
// or fake a line of varns-roll's own, in any message that names it: every line on standard
// error is one of varns-roll's (or a message's own indented line), and none is the fake one.
TEST(VarnsRollMessages, ALineBreakInAUsersTextFakesNoLine) {
    const RulesFolder folder;
    const std::string fake = "\nvarns-roll:done";  // no space: a pick ends at one
    const std::string bad_rules = folder.Write("bad" + fake + ".toml", "[labels]\nspeed = 7\n");
    const std::string good_rules = folder.Write("good" + fake + ".toml", PrintedRules());
    const std::string missing = (folder.dir / ("d" + fake)).string() + "/x";
    const std::string output = (folder.dir / ("out" + fake)).string();
    const HostileFolder hostile(folder.dir / "hostile");
    const std::vector<std::string> cases[] = {
        {"-o", missing},                                        // cannot write to FILE
        {"--rules", bad_rules},                                 // FILE:LINE: and "changes nothing"
        {"--rules", missing},                                   // cannot read the rules file
        {"--rules", good_rules, "-o", good_rules},              // FILE is the rules file
        {"-n", "2", "--plugin", hostile.plugin, "-o", output},  // FILE is not written
        {"dragon" + fake},                                      // unknown kind
        {"human", "monster" + fake},                            // one kind
        {"--format", "x" + fake},                               // unknown format
        {"--class", "x" + fake},                                // a class none
        {"-n", "1" + fake},                                     // a number
        {"--seed", "1", "--seed", "2" + fake},                  // given twice
        {"--bogus" + fake},                                     // unknown option
        {"pick", "human:1:1" + fake},                           // a pick's value
        {"pick", "dragon" + fake + ":1:1"},                     // a pick's kind
        {"--list-classes", "monster" + fake},                   // a kind that changes nothing
        {"serve", "x" + fake},                                  // serve takes options only
        {"serve", "--port", "0", "--rules", bad_rules},         // serve's loader and its end
        {"serve", "--port", "0", "--rules", missing},           // serve's read error
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Result result = RunShell("HOSTILE_THROW_AFTER=1 " + Command(args) + " < /dev/null");
        EXPECT_NE(result.status, 0);
        EXPECT_FALSE(result.err.empty());
        for (const std::string& line : Lines(result.err)) {
            // A message's own further lines are indented.
            EXPECT_TRUE(line.starts_with("varns-roll: ") || line.starts_with("  ")) << result.err;
            EXPECT_FALSE(line.starts_with("varns-roll:done")) << result.err;
        }
        EXPECT_NE(result.err.find("\xEF\xBF\xBDvarns-roll:done"), std::string::npos) << result.err;
    }
}

// Texts that start as a formula would are text in both CSVs, the rules file's name and a label
// included; numbers keep their sign.
TEST(VarnsRollCsvGuard, AFormulaStartIsWrittenAsTextInBothCsvs) {
    const RulesFolder folder;
    // The file name and the labels start with "=", "@" and "-", characters a spreadsheet may take
    // for the start of a formula.
    const std::string file =
        folder.Write("=1+1.toml",
                     "[labels]\nppe = \"=HYPERLINK(\\\"http://e.vil\\\",\\\"x\\\")\"\n"
                     "speed = \"@Pace\"\nsize = \"-Size\"\n");
    const Result cards = RunVarnsRoll(
        {"human", "--rules", file, "--seed", "7", "--bonus-a", "-7", "--format", "csv"});
    ASSERT_EQ(cards.status, 0) << cards.err;
    const std::vector<std::string> rows = Lines(cards.out);
    // The header and one character.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[1].find(",7,1,"), std::string::npos) << rows[1];
    EXPECT_NE(rows[1].find(",'=1+1.toml "), std::string::npos) << rows[1];
    // The bonus of -7 keeps its bare minus sign, while the label "-Size" below gets an apostrophe:
    // the guard depends on whether a cell is text or a number, not on its first character alone.
    EXPECT_NE(rows[1].find(",-7,0,"), std::string::npos) << "a number stays a number";

    const Result summary =
        RunVarnsRoll({"human", "--rules", file, "--seed", "7", "--stats", "--format", "csv"});
    ASSERT_EQ(summary.status, 0) << summary.err;
    // The first cell shows the two steps together: the apostrophe goes in front of the text, and
    // then the whole cell is quoted with its inner quotes doubled.
    for (const char* cell : {",\"'=HYPERLINK(\"\"http://e.vil\"\",\"\"x\"\")\",", ",'@Pace,",
                             ",'-Size,", ",'=1+1.toml "}) {
        EXPECT_NE(summary.out.find(cell), std::string::npos) << cell;
    }
    // A sweep over the whole summary for cells not listed above. It leaves out "-", since a
    // negative number may start with it.
    for (const std::string& row : Lines(summary.out)) {
        EXPECT_EQ(row.find(",=", 0), std::string::npos) << row;
        EXPECT_EQ(row.find(",@"), std::string::npos) << row;
    }
}

TEST(VarnsRollRules, ANearMissOfATestedTextIsANoticeAndTheRunRolls) {
    const RulesFolder folder;
    const std::string file =
        folder.Write("hear.toml",
                     "[tables.abilities]\ntitle = \"Gift\"\nrows = [\"Keen nose\", "
                     "\"Great Hearin\"]\n");
    const Result result = RunVarnsRoll({"predator", "--rules", file, "-n", "20", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("varns-roll: notice: " + file +
                              ":3:22: [tables.abilities] row 2: the text \"Great Hearin\" is not "
                              "\"Great Hearing\""),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.out.find("Keen nose"), std::string::npos);
}

// The shipped examples roll every kind without a word on stderr.
TEST(VarnsRollRules, TheExampleRulesFilesGiveNoNotices) {
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(EXAMPLE_RULES_DIR)) {
        if (entry.path().extension() != ".toml") continue;
        ++files;
        for (const host::KindRow& row : host::kKindRows) {
            const std::string kind(row.name);
            SCOPED_TRACE(entry.path().string() + " " + kind);
            const Result result =
                RunVarnsRoll({kind, "--rules", entry.path().string(), "--seed", "3", "-n", "3"});
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.err, "");
        }
    }
    EXPECT_GT(files, 0);
}

// A die's table reaches the stand-in with its weights: the predator's food by a d100, 90 to 10,
// and a weighted pair of abilities that must differ still differ.
TEST(VarnsRollRules, ADieTableRollsByItsFacesEndToEnd) {
    const RulesFolder folder;
    const std::string file =
        folder.Write("die.toml",
                     "[tables.food]\ndie = \"d100\"\nrows = [{ text = \"Ash\", range = [1, 90] },"
                     " { text = \"Embers\", range = [91, 100] }]\n"
                     "[tables.abilities]\ntitle = \"Gift\"\nrows = [{ text = \"Keen\", weight = 9 "
                     "}, \"Dull\"]\n");
    // With 2000 draws at 90 in 100 the share has a standard deviation of about 0.0067, so the 0.03
    // allowed below is more than four of them: 1740 to 1860 characters with Ash pass. The fixed
    // seed makes the result repeat.
    const Result rolled =
        RunVarnsRoll({"predator", "--rules", file, "--seed", "3", "-n", "2000", "--format", "csv"});
    ASSERT_EQ(rolled.status, 0) << rolled.err;
    // The food as its note shows it: a name may hold the same letters ("Ashhand").
    EXPECT_NEAR(static_cast<double>(Count(rolled.out, "Food: Ash")) / 2000, 0.9, 0.03);
    // One food note for each character, and no food from outside the two rows.
    EXPECT_EQ(Count(rolled.out, "Food: Ash") + Count(rolled.out, "Food: Embers"), 2000u);
    // The table has two rows and a predator's two abilities must differ, so each character has
    // both, however the weights lean. A count under 2000 would mean that a pair had repeated one
    // row.
    EXPECT_EQ(Count(rolled.out, "Keen"), 2000u);
    EXPECT_EQ(Count(rolled.out, "Dull"), 2000u);
}

// The catalog's fixed texts are what the generators write, each where the catalog says: the
// class name, or the text of a note with its title.
TEST(VarnsRollRules, TheFixedTextsAreWhatTheGeneratorsWrite) {
    std::set<std::string> written;
    for (const host::KindRow& kind : host::kKindRows) {
        const Result rolled =
            RunVarnsRoll({std::string(kind.name), "--seed", "11", "-n", "300", "--json"});
        ASSERT_EQ(rolled.status, 0) << rolled.err;
        for (const std::string& line : Lines(rolled.out)) {
            const nlohmann::json character = nlohmann::json::parse(line);
            written.insert("|" + character["class_name"].get<std::string>());
            for (const nlohmann::json& note : character["notes"])
                written.insert(note["title"].get<std::string>() + "|" +
                               note["text"].get<std::string>());
        }
    }
    for (const host::FixedText& fixed : host::FixedTexts()) {
        EXPECT_EQ(written.count(std::string(fixed.note_title) + "|" + std::string(fixed.text)), 1u)
            << fixed.text;
    }
}

// [texts]: a rules file's own words for the generators' fixed texts, in every format a person
// reads and in CSV; JSON shows them and keeps the record's own beside them.
TEST(VarnsRollRules, OwnTextsShowInEveryFormatAndJsonKeepsTheRecords) {
    const RulesFolder folder;
    std::string texts =
        "[texts]\n\"The Varns Creator Random Intelligent Supernatural Demon\" = "
        "\"A thing of the ash\"\n";
    for (const std::string_view title : host::MonsterClassTitles()) {
        const std::string own(title);
        texts += "\"" + own + "\" = \"Ember \u00e9 " + own + "\"\n";
    }
    const std::string file = folder.Write("texts.toml", texts);
    for (const char* format : {"sheet", "markdown", "html", "csv"}) {
        SCOPED_TRACE(format);
        const Result result =
            RunVarnsRoll({"monster", "--rules", file, "--seed", "5", "--format", format});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("A thing of the ash"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("Ember \xC3\xA9 "), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("Supernatural Demon"), std::string::npos) << result.out;
    }
    const Result json = RunVarnsRoll({"monster", "--rules", file, "--seed", "5", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"title\":\"Ember \xC3\xA9 "), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"text\":\"A thing of the ash\",\"record_text\":\"The Varns Creator "
                            "Random Intelligent Supernatural Demon\"}"),
              std::string::npos)
        << json.out;
    const Result plain = RunVarnsRoll({"monster", "--seed", "5", "--json"});
    const std::size_t class_name = plain.out.find(",\"class_name\":");
    ASSERT_NE(class_name, std::string::npos);
    EXPECT_NE(json.out.find(
                  plain.out.substr(class_name, plain.out.find(',', class_name + 1) - class_name)),
              std::string::npos)
        << "class_name keeps the record's bytes";

    // --class picks by the generator's titles, whatever the file shows.
    const Result mystic =
        RunVarnsRoll({"monster", "--rules", file, "--class", "mystic", "--seed", "5", "--json"});
    ASSERT_EQ(mystic.status, 0) << mystic.err;
    EXPECT_NE(mystic.out.find("\"title\":\"Ember \xC3\xA9 Intelligent Demon Mystic\""),
              std::string::npos);
}

// A Common without varnsgen_common_take_tables, as the real host's: labels, yes; tables, no;
// and the bonuses keep neutral names, since what that Common puts in them is not known.
TEST(VarnsRollRules, ACommonWithoutTheTablesFunctionTakesLabelsButNotTables) {
    const RulesFolder folder;
    // Lies inside the rules folder and is declared after it, so it is destroyed first, while the
    // folder around it still exists.
    const PluginFolder other(folder.dir / "other", SPREAD_COMMON);
    const std::string& plugin = other.plugin;

    const std::string labels = folder.Write("labels.toml", "[labels]\nspeed = \"Pace\"\n");
    const Result with_labels = RunVarnsRoll({"--plugin", plugin, "--rules", labels, "--seed", "1"});
    EXPECT_EQ(with_labels.status, 0) << with_labels.err;
    EXPECT_NE(with_labels.out.find("Pace"), std::string::npos);
    // No rules file here: the neutral bonus names must come from the Common in use and not from
    // the labels given above.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--seed", "1"}, {"--seed", "1", "--format", "html"}}) {
        std::vector<std::string> all = {"--plugin", plugin};
        all.insert(all.end(), args.begin(), args.end());
        const Result neutral = RunVarnsRoll(all);
        EXPECT_EQ(neutral.status, 0) << neutral.err;
        EXPECT_NE(neutral.out.find("Extra bonus"), std::string::npos) << neutral.out;
        EXPECT_EQ(neutral.out.find("Attribute 1 bonus"), std::string::npos) << neutral.out;
    }
    EXPECT_EQ(with_labels.out.find("Attribute 1 bonus"), std::string::npos) << with_labels.out;

    const std::string tables =
        folder.Write("tables.toml", "[tables.food]\ntitle = \"F\"\nrows = [\"Moss\"]\n");
    const Result with_tables = RunVarnsRoll({"--plugin", plugin, "--rules", tables});
    // Refused outright, with nothing on stdout, so nobody gets characters rolled without the
    // tables they asked for.
    EXPECT_EQ(with_tables.status, 2);
    EXPECT_EQ(with_tables.out, "");
    EXPECT_NE(with_tables.err.find("the rules library beside the plug-in takes no tables"),
              std::string::npos)
        << with_tables.err;
}

// Every character has a name from its seed and number alone: the same in every format, for
// every kind, with --index and with other tables; a rules file's [names] gives its own.
// Renaming one attribute renames every label built on it, in every format a person reads (the
// cards' explanations too), and the stand-in's own word is gone; a label may bring its own
// description.
TEST(VarnsRollRules, ARenamedAttributeRenamesEveryLabelBuiltOnIt) {
    const RulesFolder folder;
    const std::string file = folder.Write("might.toml", "[labels]\nattribute_1 = \"Might\"\n");
    const std::string own(host::rules::StandInLabels().field[0]);  // the stand-in's word
    ASSERT_FALSE(own.empty());
    for (const std::vector<std::string>& format :
         {std::vector<std::string>{"--all-fields", "--glossary"},
          {"--all-fields", "--format", "markdown"},
          {"--all-fields", "--format", "html"},
          {"--stats"},
          {"--stats", "--format", "html"}}) {
        std::vector<std::string> args = {"monster", "-n", "20", "--seed", "4", "--rules", file};
        args.insert(args.end(), format.begin(), format.end());
        const Result result = RunVarnsRoll(args);
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string& shown = format.back();
        EXPECT_NE(result.out.find("Might strike"), std::string::npos) << shown;
        EXPECT_NE(result.out.find("Might bonus"), std::string::npos) << shown;
        EXPECT_EQ(result.out.find(own), std::string::npos) << shown;
    }

    const std::string described =
        folder.Write("described.toml",
                     "[labels]\nattribute_1 = { label = \"Might\", description = \"How hard "
                     "you hit.\" }\n");
    const Result cards =
        RunVarnsRoll({"human", "--seed", "4", "--format", "html", "--rules", described});
    ASSERT_EQ(cards.status, 0) << cards.err;
    EXPECT_NE(cards.out.find("<dt title=\"How hard you hit.\">Might</dt>"), std::string::npos);
}

// [texts] renames the host's own words too: a kind's title, the headings of the numbers and the
// fixed notes' titles, in every format a person reads; JSON keeps the record's note titles.
TEST(VarnsRollRules, TheHostsOwnWordsTakeTheFilesWords) {
    const RulesFolder folder;
    const std::string file =
        folder.Write("words.toml",
                     "[texts]\n\"Simple Human\" = \"Plain Folk\"\n\"Attributes\" = \"Traits\"\n"
                     "\"Type\" = \"Kind\"\n");
    const Result sheet = RunVarnsRoll({"human", "--seed", "5", "--no-details", "--rules", file});
    ASSERT_EQ(sheet.status, 0) << sheet.err;
    EXPECT_EQ(sheet.out.rfind("Tobren of the East Stair, Plain Folk (seed 5, #1)\n", 0), 0u)
        << sheet.out;
    EXPECT_NE(sheet.out.find("\n  Kind:  "), std::string::npos) << sheet.out;
    const Result cards =
        RunVarnsRoll({"human", "--seed", "5", "--format", "html", "--rules", file});
    EXPECT_NE(cards.out.find("<h3>Traits</h3>"), std::string::npos);
    EXPECT_EQ(cards.out.find("<h3>Attributes</h3>"), std::string::npos);
    const Result md =
        RunVarnsRoll({"human", "--seed", "5", "--format", "markdown", "--rules", file});
    EXPECT_NE(md.out.find("**Traits**"), std::string::npos) << md.out;
    const Result lines = RunVarnsRoll({"human", "--seed", "5", "--json", "--rules", file});
    const json record = JsonLines(lines.out).at(0);
    EXPECT_EQ(record["title"], "Plain Folk");
    EXPECT_EQ(record["notes"][0]["title"], "Type");
    const Result printed = RunVarnsRoll({"--print-rules"});
    EXPECT_NE(printed.out.find("\n# \"Simple Human\" = \"Simple Human\"\n"), std::string::npos);
}

// A row that keeps a tested text and shows other words: no notice, the records those of the
// built-in rules (JSON's record_text), the sheet in the file's words; without `shown`, one
// notice that says what stops, and --quiet silences it.
TEST(VarnsRollRules, ARowShownInOtherWordsKeepsItsRule) {
    const RulesFolder folder;
    std::string printed = PrintedRules();
    const std::string row = "    \"Great Hearing\",\n";
    ASSERT_NE(printed.find(row), std::string::npos);
    std::string kept = printed, renamed = printed;
    kept.replace(kept.find(row), row.size(),
                 "    { text = \"Great Hearing\", shown = \"Hears a pin drop\" },\n");
    renamed.replace(renamed.find(row), row.size(), "    \"Hears a pin drop\",\n");
    const std::string with_shown = folder.Write("shown.toml", kept);
    const std::string without = folder.Write("renamed.toml", renamed);
    const std::vector<std::string> roll = {"predator", "-n", "200", "--seed", "8", "--json"};

    std::vector<std::string> args = roll;
    const Result plain = RunVarnsRoll(args);
    args.insert(args.end(), {"--rules", with_shown});
    const Result shown = RunVarnsRoll(args);
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    const std::vector<json> a = JsonLines(plain.out), b = JsonLines(shown.out);
    ASSERT_EQ(a.size(), b.size());
    std::size_t heard = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        json record = b[i];
        record.erase("rules");
        for (json& note : record["notes"]) {
            if (!note.contains("record_text")) continue;
            EXPECT_EQ(note["text"], "Hears a pin drop");
            note["text"] = note["record_text"];
            note.erase("record_text");
            ++heard;
        }
        json built_in = a[i];
        built_in.erase("rules");
        EXPECT_EQ(record, built_in) << i;
    }
    EXPECT_GT(heard, 0u);
    const Result sheet =
        RunVarnsRoll({"predator", "-n", "200", "--seed", "8", "--rules", with_shown});
    EXPECT_NE(sheet.out.find("Hears a pin drop"), std::string::npos);

    args = roll;
    args.insert(args.end(), {"--rules", without});
    const Result notice = RunVarnsRoll(args);
    ASSERT_EQ(notice.status, 0) << notice.err;
    EXPECT_EQ(Lines(notice.err).size(), 1u) << notice.err;
    EXPECT_NE(notice.err.find("no row of [tables.abilities] reads \"Great Hearing\": no ability "
                              "adds 1 to the predator's first bonus; keep the text and add shown"),
              std::string::npos)
        << notice.err;
    args.push_back("--quiet");
    EXPECT_EQ(RunVarnsRoll(args).err, "");
}

// A class a rules file renames in [texts] is chosen by its own title too, and listed with it;
// a name that is neither a class's nor a title of its own is a usage error.
TEST(VarnsRollRules, ARenamedClassIsChosenAndListedByItsOwnTitle) {
    const std::string cinderwake = std::string(EXAMPLE_RULES_DIR) + "/cinderwake.toml";
    for (const std::string name : {"Cinder Sorcerer", "cinder"}) {
        const Result rolled = RunVarnsRoll(
            {"--class", name, "--rules", cinderwake, "-n", "3", "--seed", "3", "--json"});
        ASSERT_EQ(rolled.status, 0) << rolled.err;
        for (const json& character : JsonLines(rolled.out)) {
            EXPECT_EQ(character["title"], "Cinder Sorcerer");
            EXPECT_EQ(character["class_name"], "Monstrous Master Sorcerer");
        }
    }
    const Result listed = RunVarnsRoll({"--list-classes", "--rules", cinderwake});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("\nCinder Sorcerer (Monstrous Master Sorcerer)\n"), std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("\nSupernatural Master Psionicist\n"), std::string::npos);
    const Result unknown = RunVarnsRoll({"--class", "Cinderx", "--rules", cinderwake});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--class 'Cinderx' names none of the classes"), std::string::npos)
        << unknown.err;
    EXPECT_EQ(unknown.out, "");
}

// A character's name follows from its seed, its number and its kind alone, the same in every
// format; a monster's is not the human's of the same seed and number.
TEST(VarnsRollNames, FollowTheSeedNumberAndKindInEveryFormat) {
    for (const std::string kind : {"predator", "monster"}) {
        SCOPED_TRACE(kind);
        const Result json = RunVarnsRoll({kind, "-n", "4", "--seed", "9", "--json"});
        ASSERT_EQ(json.status, 0) << json.err;
        std::vector<std::string> names;
        for (const std::string& line : Lines(json.out)) {
            std::smatch found;
            ASSERT_TRUE(std::regex_search(line, found,
                                          std::regex("\"index\":[0-9]+,\"name\":\"([^\"]+)\",")))
                << line;
            names.push_back(found[1]);
        }
        const Result fourth = RunVarnsRoll({kind, "--seed", "9", "--index", "4"});
        EXPECT_EQ(fourth.out.rfind(names[3] + ", ", 0), 0u) << fourth.out;
        const Result human = RunVarnsRoll({"human", "--seed", "9", "--index", "4"});
        EXPECT_NE(human.out.rfind(names[3] + ", ", 0), 0u) << human.out;
        const Result csv = RunVarnsRoll({kind, "-n", "4", "--seed", "9", "--format", "csv"});
        const Result cards = RunVarnsRoll({kind, "-n", "4", "--seed", "9", "--format", "html"});
        const Result md = RunVarnsRoll({kind, "-n", "4", "--seed", "9", "--format", "markdown"});
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string index = std::to_string(i + 1);
            EXPECT_NE(csv.out.find(",9," + index + "," + names[i] + ","), std::string::npos)
                << csv.out;
            EXPECT_NE(cards.out.find("<h2>" + names[i] + "</h2>"), std::string::npos) << names[i];
            std::string heading = "## ";
            host::AppendMarkdownText(heading, names[i]);
            EXPECT_NE(md.out.find(heading + ", "), std::string::npos) << md.out;
            EXPECT_NE(md.out.find("(seed 9, #" + index + ")"), std::string::npos) << md.out;
        }
    }
}

// Each kind draws from its names table: the built-in ones, a humans' name as it always was, the
// three kinds of one seed and number named apart; a file's [names] names every kind, and a
// kind's own [names.KIND] names that kind alone.
TEST(VarnsRollNames, EachKindTakesItsOwnTable) {
    const Result three =
        RunVarnsRoll({"pick", "human:1:1", "monster:1:1", "predator:1:1", "--json"});
    ASSERT_EQ(three.status, 0) << three.err;
    std::set<std::string> distinct;
    for (const json& character : JsonLines(three.out))
        distinct.insert(character["name"].get<std::string>());
    EXPECT_EQ(distinct.size(), 3u) << three.out;
    EXPECT_EQ(RunVarnsRoll({"human", "--seed", "5"}).out.rfind("Tobren of the East Stair, ", 0),
              0u);

    const host::NameTable& beasts = host::BuiltInNames(host::Kind::predator);
    const Result predators = RunVarnsRoll({"predator", "-n", "1000", "--seed", "3", "--json"});
    ASSERT_EQ(predators.status, 0) << predators.err;
    std::size_t from_table = 0;
    for (const json& character : JsonLines(predators.out)) {
        const std::string name = character["name"];
        for (const std::string_view first : beasts.first) {
            const std::string start = std::string(first) + " ";
            if (name.rfind(start, 0) != 0) continue;
            const std::string rest = name.substr(start.size());
            from_table += std::find(beasts.epithets.begin(), beasts.epithets.end(), rest) !=
                          beasts.epithets.end();
            break;
        }
    }
    EXPECT_EQ(from_table, 1000u);

    const RulesFolder folder;
    const std::string own = folder.Write("names.toml",
                                         "[names]\nfirst = [\"Ro\"]\nepithets = [\"of "
                                         "Ash\"]\n[names.predator]\nfirst = [\"Grim\"]\n");
    for (const auto& [kind, name] :
         {std::pair{"human", "Ro of Ash"}, std::pair{"monster", "Ro of Ash"},
          std::pair{"predator", "Grim"}}) {
        const Result named =
            RunVarnsRoll({kind, "--rules", own, "-n", "3", "--seed", "9", "--json"});
        ASSERT_EQ(named.status, 0) << named.err;
        for (const json& character : JsonLines(named.out))
            EXPECT_EQ(character["name"], name) << kind;
    }
}

}  // namespace

namespace {

TEST(VarnsRollRulesCli, TheRulesFileGoesIntoThePlanAndPrintRulesPrintsTheBuiltInOnes) {
    // No mine.toml is made here: parsing is expected to succeed and only put the name in the plan,
    // leaving the reading for later.
    const host::ParseResult with_file = host::ParseRun({"--rules", "mine.toml", "-n", "2"}, {});
    ASSERT_EQ(with_file.action, host::ParseResult::run) << with_file.text;
    EXPECT_EQ(with_file.plan.rules, "mine.toml");
    // An empty name in the plan stands for no rules file, which is why an empty --rules value has
    // to be refused below and cannot simply be passed on.
    EXPECT_EQ(host::ParseRun({"-n", "2"}, {}).plan.rules, "");

    const host::ParseResult printed = host::ParseRun({"--print-rules"}, {});
    ASSERT_EQ(printed.action, host::ParseResult::print);
    EXPECT_EQ(printed.text, host::rules::PrintBuiltInRules());

    const host::ParseResult empty = host::ParseRun({"--rules", ""}, {});
    EXPECT_EQ(empty.action, host::ParseResult::usage_error);
    // Compared whole, without the "varns-roll: " that messages on stderr begin with, so the
    // parser's text must not contain it.
    EXPECT_EQ(empty.text, "--rules needs a file name, not an empty value");
}

}  // namespace
