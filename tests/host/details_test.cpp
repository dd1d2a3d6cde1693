// Detail tables: a rules file's own beside the built-in ones, their nested tables, dice, die
// formulas and unique sets, what they draw, and every way a file can get them wrong.
#include "host/view/details.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "host/formats/detail_rows.h"
#include "host/rules/rules.h"
#include "tests/host/run.h"
#include "vocabulary/tables.h"

namespace {

using host::DetailTables;
using host::Kind;

// The rules file most tests here share. In Pocket the plain row weighs 1 and the letter 3, so
// silver comes up 1 time in 4. Container and Colour have no kinds and appear only where a row
// names them. Container goes by the total of 2d6, Charms draws 3 different rows of 4, and doubled
// braces stand for literal ones. Changing a row here shifts numbers expected in several tests.
constexpr const char* kPockets = R"(
[details.pocket]
title = "Pocket"
kinds = ["human"]
rows = ["{1d6+1} silver in a {container}", { text = "a {{sealed}} letter", weight = 3 }]

[details.container]
title = "Container"
kinds = []
die = "2d6"
rows = [
    { text = "purse", range = [2, 6] },
    { text = "tin box", range = [7, 7] },
    { text = "sock of {colour}", range = [8, 12] },
]

[details.colour]
title = "Colour"
kinds = []
rows = ["red", "green", "blue"]

[details.charms]
title = "Charms"
kinds = ["human"]
unique = 3
rows = ["bone", "bead", "bell", "coin"]

[details.human_manner]
off = true
)";

// The file's tables with the built-in ones, made ready.
DetailTables Made(const char* file) {
    // LoadRules takes the text itself; the second argument is the name that its messages begin
    // with.
    const host::rules::Loaded loaded = host::rules::LoadRules(file, "pockets.toml");
    EXPECT_TRUE(loaded.ok) << (loaded.errors.empty() ? "" : loaded.errors[0]);
    // Merging comes first, so that the file's tables can drop a built-in one, as human_manner
    // does, before names are resolved and faults collected.
    std::vector<host::DetailFault> faults;
    DetailTables tables = host::MakeDetailTables(
        host::MergeDetailSpecs(host::BuiltInDetailSpecs(), loaded.rules.details), faults);
    // The streamed message is evaluated only when the check fails, so faults[0] is read only when
    // there is one.
    EXPECT_TRUE(faults.empty()) << faults[0].message;
    return tables;
}

// Checks the order of the tables first, then 2000 humans for the form of each text, then the
// shares. The seeds are fixed, so the loose bounds at the end give the same answer on every run.
TEST(Details, NestedTablesDiceFormulaDiesAndUniqueSetsRollAsWritten) {
    const DetailTables tables = Made(kPockets);
    // The built-in human tables but the one turned off, then the file's own for humans.
    std::vector<std::string> titles;
    std::vector<host::Detail> details;
    std::string arena;
    // Rolls every table meant for humans for character 1 of seed 7. Container and Colour must not
    // show up as details of their own, since their kinds are empty.
    tables.Roll(Kind::human, 7, 1, details, arena);
    for (const host::Detail& detail : details)
        titles.emplace_back(detail.title);
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Appearance", "Motive", "Occupation", "Pocket", "Charms"}));
    // Emptied first, so that the size below counts this roll alone.
    details.clear();
    tables.Roll(Kind::monster, 7, 1, details, arena);
    EXPECT_EQ(details.size(), 3u);  // the monsters' own, none of the file's

    // Group 1 is the total of 1d6+1, so 2 to 7, group 2 the container and group 3 the colour. For
    // the letter no group matches, which is how the loop tells the two rows apart.
    const std::regex pocket(
        "([2-7]) silver in a (purse|tin box|sock of (red|green|blue))|a \\{sealed\\} letter");
    // One map for three tallies under keys that do not clash: the row ("silver" or "letter"), the
    // first four characters of the container ("purs", "tin ", "sock"), and "die " with the total.
    std::map<std::string, int> seen;
    for (long long index = 1; index <= 2000; ++index) {
        details.clear();
        tables.Roll(Kind::human, 99, index, details, arena);
        // The positions used below rest on this: with five details in the order checked above, 3
        // is Pocket and 4 is Charms.
        ASSERT_EQ(details.size(), 5u);
        const std::string text(details[3].text);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(text, match, pocket)) << text;
        ++seen[match[1].matched ? "silver" : "letter"];
        if (match[2].matched) ++seen[match[2].str().substr(0, 4)];
        if (match[1].matched) ++seen["die " + match[1].str()];
        // Three charms, each different.
        const std::string charms(details[4].text);
        // A set drops repeats, so three entries mean three different charms.
        std::set<std::string> different;
        // Splits at ", ". For "bone, bead, coin", 16 characters long, end is 4, 10 and then 16, as
        // min turns a failed search into the size; at then becomes 18 and the loop ends.
        for (std::size_t at = 0; at <= charms.size();) {
            const std::size_t end = std::min(charms.find(", ", at), charms.size());
            different.insert(charms.substr(at, end - at));
            at = end + 2;
        }
        EXPECT_EQ(different.size(), 3u) << charms;
        // The same seed and index give the same details back.
        std::vector<host::Detail> again;
        // The second roll gets a vector and an arena of its own, so the first one's details stay
        // untouched for the comparison.
        std::string again_arena;
        tables.Roll(Kind::human, 99, index, again, again_arena);
        ASSERT_EQ(again.size(), details.size());
        for (std::size_t i = 0; i < again.size(); ++i)
            EXPECT_EQ(again[i].text, details[i].text);
    }
    // Weight 3 against 1; 2d6 puts 15 of 36 on 2-6, 6 on 7 and 15 on 8-12; 1d6+1 reaches 2 and 7.
    EXPECT_NEAR(seen["letter"] / 2000.0, 0.75, 0.05);
    // The divisor is the number of silver rows, about 500 of the 2000, because a container is
    // drawn only with that row.
    EXPECT_NEAR(seen["tin "] / double(seen["silver"]), 6.0 / 36, 0.05);
    EXPECT_GT(seen["die 2"], 0);
    EXPECT_GT(seen["die 7"], 0);
    EXPECT_EQ(seen["die 1"] + seen["die 8"], 0);
}

// A detail that one row's text makes whole carries the row's number, the same for every draw
// of that row and no other's; dice, nested tables and unique sets make a composed detail. The
// formats keep what they write of a row by that number (DetailRows), once.
TEST(Details, ARowAloneIsNumberedAndWrittenOnce) {
    const DetailTables tables = Made(kPockets);
    // Holds the table and text first seen under each row number; every later draw of that number
    // is held against it.
    std::map<std::uint32_t, std::pair<std::string, std::string>> by_row;  // table and text
    std::map<std::string, int> composed;
    std::vector<host::Detail> details;
    std::string arena;
    host::DetailRows rows;
    int made = 0;
    for (long long index = 1; index <= 500; ++index) {
        details.clear();
        tables.Roll(Kind::human, 5, index, details, arena);
        for (const host::Detail& detail : details) {
            // The lambda writes a row's text and is to be called only the first time that row is
            // met. Counting its calls in "made" is what shows that later finds come from what was
            // kept.
            const std::optional<std::string_view> kept = rows.Find(detail, [&](std::string& out) {
                ++made;
                out += detail.text;
            });
            // A composed detail differs from draw to draw, so nothing may be kept for it and it
            // has no row number to check.
            if (detail.row == host::kComposedDetail) {
                ++composed[std::string(detail.table)];
                EXPECT_FALSE(kept);
                continue;
            }
            // Row numbers run across all the tables together, so one number is enough to tell a
            // row of Pocket from one of another table, and RowCount bounds them all.
            ASSERT_LT(detail.row, tables.RowCount());
            // Must stop the test when nothing was kept, since the next line reads the value.
            ASSERT_TRUE(kept);
            EXPECT_EQ(*kept, detail.text);
            // try_emplace leaves an entry that is already there alone, so "at" points to the first
            // text seen, whether this draw is new or not.
            const auto [at, fresh] =
                by_row.try_emplace(detail.row, std::string(detail.table), std::string(detail.text));
            EXPECT_EQ(at->second.first, detail.table);
            EXPECT_EQ(at->second.second, detail.text);
        }
    }
    // One write for each distinct row: more would mean a row written twice, fewer a row returned
    // that was never written.
    EXPECT_EQ(made, static_cast<int>(by_row.size()));
    // The letter's doubled braces are read once, and the row is whole all the same.
    EXPECT_TRUE(std::any_of(by_row.begin(), by_row.end(), [](const auto& row) {
        return row.second.second == "a {sealed} letter";
    }));
    // One set of charms for each of the 500 humans, composed every time because it joins several
    // rows.
    EXPECT_EQ(composed["charms"], 500);
    EXPECT_GT(composed["pocket"], 0);  // the silver, with its dice and container
    // Every occupation without dice, each under a number of its own.
    EXPECT_EQ(std::count_if(by_row.begin(), by_row.end(),
                            [](const auto& row) { return row.second.first == "human_occupation"; }),
              20);
}

// Over 10^5 rolls each row of a table comes up within 4 binomial standard deviations of its
// expected share, a die formula's included.
TEST(Details, RowsComeUpAsTheirWeightsAndRangesSay) {
    // The four names cover a table by weights, one by a die formula and two built-in ones, the
    // last of them for monsters.
    const DetailTables tables = Made(kPockets);
    constexpr int kRolls = 100000;
    for (const char* name : {"pocket", "container", "human_occupation", "monster_lair"}) {
        SCOPED_TRACE(name);
        const std::size_t table = *tables.Find(name);
        const std::vector<double> shares = tables.Shares(table);
        // Stops on a mismatch, as the loops below use one index for shares, counts and rows.
        ASSERT_EQ(shares.size(), tables.specs()[table].rows.size());
        std::vector<int> counts(shares.size(), 0);
        std::vector<host::DetailDraw> draws;
        for (int k = 1; k <= kRolls; ++k) {
            draws.clear();
            // RollOne rolls this table alone for index k and logs its draws. Rolling "pocket" can
            // also draw from the tables its row names, so the loop below counts only the entries
            // of the table under test.
            tables.RollOne(table, 2024, k, &draws);
            for (const host::DetailDraw& draw : draws)
                if (draw.table == table) ++counts[draw.row];
        }
        for (std::size_t r = 0; r < shares.size(); ++r) {
            // For the silver row the share is 1/4: 25000 expected, a deviation of sqrt(100000 *
            // 0.25 * 0.75), about 137, so the count may be off by about 548.
            const double expected = shares[r] * kRolls;
            const double sd = std::sqrt(kRolls * shares[r] * (1 - shares[r]));
            EXPECT_NEAR(counts[r], expected, 4 * sd) << "row " << r + 1;
        }
    }
}

TEST(Details, BuiltInTablesHaveTwentyRowsAndMakeNoFault) {
    std::vector<host::DetailFault> faults;
    const auto specs = host::BuiltInDetailSpecs();
    // The tables made are thrown away; only the faults found on the way matter here.
    host::MakeDetailTables({specs.begin(), specs.end()}, faults);
    EXPECT_TRUE(faults.empty());
    std::set<std::string> names;
    for (const host::DetailTableSpec& table : specs) {
        // Twenty is the least a built-in table may have, not an exact size.
        EXPECT_GE(table.rows.size(), 20u) << table.name;
        names.insert(table.name);
    }
    for (const char* name : {"human_appearance", "human_manner", "human_motive", "human_occupation",
                             "predator_appearance", "predator_temperament", "predator_want",
                             "monster_appearance", "monster_temperament", "monster_lair"})
        EXPECT_EQ(names.count(name), 1u) << name;
    // The printed rules load back to the same tables.
    const host::rules::Loaded loaded =
        host::rules::LoadRules(host::rules::PrintBuiltInRules(), "built-in.toml");
    ASSERT_TRUE(loaded.ok);
    // Compares every table in order with the built-in ones, so a field that the printer forgets or
    // the loader reads differently shows up here.
    EXPECT_EQ(loaded.rules.details, std::vector<host::DetailTableSpec>(specs.begin(), specs.end()));
}

struct BadDetails {
    const char* file;
    const char* error;  // the one message, from file:line:col on
};

// Each file has a single mistake and must give a single message, at the line and column where the
// user has to look.
TEST(Details, EveryBadTableIsOneErrorAtItsPlace) {
    const BadDetails cases[] = {
        {"[details.a]\ntitle = \"A\"\nrows = [\"a {contaner}\"]\n"
         "[details.container]\ntitle = \"C\"\nkinds = []\nrows = [\"box\"]\n",
         "bad.toml:3:12: [details.a] row 1: {contaner} names no detail table: did you mean "
         "{container}?"},
        {"[details.a]\ntitle = \"A\"\nrows = [\"{b}\"]\n"
         "[details.b]\ntitle = \"B\"\nkinds = []\nrows = [\"{c}\"]\n"
         "[details.c]\ntitle = \"C\"\nkinds = []\nrows = [\"{a}\"]\n",
         "bad.toml:11:9: [details.c] row 1: the tables name each other in a cycle: "
         "a -> b -> c -> a"},
        {"[details.a]\ntitle = \"A\"\nrows = [\"{a}\"]\n",
         "bad.toml:3:9: [details.a] row 1: the tables name each other in a cycle: a -> a"},
        {"[details.a]\ntitle = \"A\"\nrows = [\"x {b\"]\n",
         "bad.toml:3:12: [details.a] row 1: {b: a '{' is not closed"},
        {"[details.a]\ntitle = \"A\"\nrows = [\"x }\"]\n",
         "bad.toml:3:12: [details.a] row 1: }: a '}' closes nothing"},
        {"[details.a]\ntitle = \"A\"\nrows = [\"{101d6}\"]\n",
         "bad.toml:3:10: [details.a] row 1: {101d6}: dice: from 1 to 100 dice"},
        {"[details.a]\ntitle = \"A\"\nrows = [\"{1d1001}\"]\n",
         "bad.toml:3:10: [details.a] row 1: {1d1001}: dice: from 1 to 1000 faces"},
        {"[details.a]\ntitle = \"A\"\nrows = [\"{1d6+2147483647}\"]\n",
         "bad.toml:3:10: [details.a] row 1: {1d6+2147483647}: dice: every total must lie"},
        {"[details.a]\ntitle = \"A\"\nunique = 3\nrows = [\"x\", \"y\"]\n",
         "bad.toml:1:1: [details.a]: unique = 3 draws more different rows than the table's 2"},
        {"[details.a]\ntitle = \"A\"\ndie = \"2d6\"\nrows = [{ text = \"x\", range = [2, 6] }, "
         "{ text = \"y\", range = [8, 12] }]\n",
         "bad.toml:4:50: [details.a] row 2: the total 7 of 2d6 is on no row"},
        {"[details.a]\ntitle = \"A\"\ndie = \"2d6\"\nrows = [{ text = \"x\", range = [1, 12] }]\n",
         "bad.toml:4:18: [details.a] row 1: the range [1, 12] is not within 2d6's totals 2 to "
         "12"},
        {"[details.a]\ntitle = \"A\"\ndie = \"2d6x\"\nrows = [{ text = \"x\", range = [2, 12] }]\n",
         "bad.toml:1:1: [details.a]: the die \"2d6x\" is no dice formula"},
        {"[details.a]\ntitle = \"A\"\ndie = \"200d6\"\nrows = [{ text = \"x\", range = [2, 12] "
         "}]\n",
         "bad.toml:1:1: [details.a]: the die \"200d6\" dice: from 1 to 100 dice"},
        {"[details.d6]\ntitle = \"A\"\nrows = [\"x\"]\n",
         "bad.toml:1:1: [details.d6]: \"d6\" reads as dice in a row's braces"},
        {"[details.Big]\ntitle = \"A\"\nrows = [\"x\"]\n",
         "bad.toml:1:1: [details.Big]: a detail table's name is 1 to 32 lowercase letters"},
        {"[details.a]\nrows = [\"x\"]\n", "bad.toml:1:1: [details.a]: has no title"},
        {"[details.a]\ntitle = \"A\"\nkinds = [\"dragon\"]\nrows = [\"x\"]\n",
         "bad.toml:3:10: [details.a]: kinds holds human, predator or monster"},
        {"[details.nothing]\noff = true\n",
         "bad.toml:2:7: [details.nothing]: off = true drops a built-in table, and there is none"},
        {"[details.a]\ntitle = \"A\"\nrows = [\"x\"]\ncolour = 1\n",
         "bad.toml:4:1: [details.a]: unknown key \"colour\""},
        {"[details.a]\ntitle = \"A\"\nrows = [{ text = \"x\", range = [1, 2] }]\n",
         "bad.toml:3:31: [details.a] row 1: a range needs its table's die"},
    };
    for (const BadDetails& bad : cases) {
        SCOPED_TRACE(bad.file);
        const host::rules::Loaded loaded = host::rules::LoadRules(bad.file, "bad.toml");
        EXPECT_FALSE(loaded.ok);
        ASSERT_EQ(loaded.errors.size(), 1u) << loaded.errors[0] << "\n" << loaded.errors[1];
        // Only the beginning has to match, so a row of the table may leave out the end of a long
        // message.
        EXPECT_EQ(loaded.errors[0].rfind(bad.error, 0), 0u) << loaded.errors[0];
        // A file with a mistake yields no detail tables at all, not the ones that happened to be
        // right.
        EXPECT_TRUE(loaded.rules.details.empty());
    }
}

// Depth and size are bounded before anything rolls.
TEST(Details, DeepOrLongExpansionsAreRefused) {
    std::string deep;
    // Ten tables, t0 to t9, each naming the next, with plain text in the last. The chain from t2
    // is 8 long and passes; the one from t1 is 9, so t1 is the table named, and t0 above it adds
    // no second message.
    for (int i = 0; i < 10; ++i)
        deep += "[details.t" + std::to_string(i) + "]\ntitle = \"T\"\nkinds = []\nrows = [\"" +
                (i < 9 ? "{t" + std::to_string(i + 1) + "}" : std::string("end")) + "\"]\n";
    const host::rules::Loaded too_deep = host::rules::LoadRules(deep, "deep.toml");
    ASSERT_EQ(too_deep.errors.size(), 1u);
    EXPECT_NE(too_deep.errors[0].find("[details.t1] row 1: tables name tables 9 deep (t1 -> t2 "
                                      "-> t3 -> t4 -> t5 -> t6 -> t7 -> t8 -> t9); at most 8"),
              std::string::npos)
        << too_deep.errors[0];
    // Eight deep is allowed.
    std::string eight;
    // The same chain with t0 to t7, exactly at the limit, so an off-by-one in the depth count
    // fails one of the two halves.
    for (int i = 0; i < 8; ++i)
        eight += "[details.t" + std::to_string(i) + "]\ntitle = \"T\"\nkinds = []\nrows = [\"" +
                 (i < 7 ? "{t" + std::to_string(i + 1) + "}" : std::string("end")) + "\"]\n";
    EXPECT_TRUE(host::rules::LoadRules(eight, "eight.toml").ok);

    // Doubling at each step: 2^8 copies of a 100-byte row.
    std::string doubling;
    // w7 holds 100 bytes and each table before it names the next one twice: w6 can reach 200, w5
    // 400, and so on to 3200 for w2 and 6400 for w1. The one message is about w1, so w2 is still
    // within the limit.
    for (int i = 0; i < 8; ++i)
        doubling += "[details.w" + std::to_string(i) + "]\ntitle = \"W\"\nkinds = []\nrows = [\"" +
                    (i < 7 ? "{w" + std::to_string(i + 1) + "}{w" + std::to_string(i + 1) + "}"
                           : std::string(100, 'x')) +
                    "\"]\n";
    const host::rules::Loaded too_long = host::rules::LoadRules(doubling, "long.toml");
    ASSERT_EQ(too_long.errors.size(), 1u) << too_long.errors[0] << "\n" << too_long.errors[1];
    EXPECT_NE(too_long.errors[0].find("[details.w1] row 1: its text can grow to 6400 bytes"),
              std::string::npos)
        << too_long.errors[0];
}

}  // namespace

namespace {

using host_test::JsonLines;
using host_test::RunVarnsRoll;

// What a user sees: details after the notes, the same again for one index or a pick, none with
// --no-details, and a rules file's nested table with dice in every character.
TEST(VarnsRollDetails, ComeBackByIndexAndPickAndGoWithNoDetails) {
    // Four predators of one seed are the reference that the single roll, the pick and the run
    // without details are held against.
    const host_test::Result run = RunVarnsRoll({"predator", "-n", "4", "--seed", "77", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<host_test::json> characters = JsonLines(run.out);
    ASSERT_EQ(characters.size(), 4u);
    // Indexes count from 1, so --index 3 and the pick predator:77:3 both mean characters[2].
    const host_test::Result one =
        RunVarnsRoll({"predator", "--seed", "77", "--index", "3", "--json"});
    const host_test::Result picked = RunVarnsRoll({"pick", "predator:77:3", "--json"});
    EXPECT_EQ(JsonLines(one.out).at(0)["details"], characters[2]["details"]);
    EXPECT_EQ(JsonLines(picked.out).at(0)["details"], characters[2]["details"]);
    EXPECT_EQ(characters[2]["details"][2]["table"], "predator_want");

    const host_test::Result without =
        RunVarnsRoll({"predator", "-n", "4", "--seed", "77", "--json", "--no-details"});
    std::vector<host_test::json> bare = JsonLines(without.out);
    ASSERT_EQ(bare.size(), 4u);
    // Taking the details out of the full character must leave exactly the bare one. If the detail
    // rolls shared the characters' random numbers, names or scores would differ here.
    for (std::size_t i = 0; i < bare.size(); ++i) {
        EXPECT_FALSE(bare[i].contains("details"));
        host_test::json with = characters[i];
        with.erase("details");
        EXPECT_EQ(bare[i], with);  // the plug-in's draws did not move
    }
    const host_test::Result csv =
        RunVarnsRoll({"human", "--seed", "5", "--format", "csv", "--no-details"});
    EXPECT_EQ(csv.out.find("details"), std::string::npos);

    const std::string rules = host_test::TempPath("pockets.toml");
    {
        // The file is written and closed in its own block, so all of it is on disk before the
        // program starts and reads it.
        std::FILE* f = std::fopen(rules.c_str(), "w");
        std::fputs(kPockets, f);
        std::fclose(f);
    }
    const host_test::Result sheet =
        RunVarnsRoll({"human", "-n", "3", "--seed", "5", "--rules", rules});
    // Removed as soon as the run is over and before the checks, since a failed ASSERT leaves the
    // test early.
    std::remove(rules.c_str());
    ASSERT_EQ(sheet.status, 0) << sheet.err;
    // Three characters, so three headings and three Pocket lines: the file's table must reach each
    // character, not just the first.
    EXPECT_EQ(host_test::Count(sheet.out, "\nDetails\n"), 3u);
    EXPECT_EQ(host_test::Count(sheet.out, "  Pocket:  "), 3u);
    EXPECT_EQ(host_test::Count(sheet.out, "  Manner:"), 0u);  // turned off
}

}  // namespace

namespace {

// One table alone: a detail table and one of Common's, each result given back by its index.
TEST(VarnsRollTable, RollsOneTableAndGivesEachResultBackByItsIndex) {
    // Three of these are the rules library's and monster_lair is a detail table; both sorts must
    // answer to the same command and the same JSON keys.
    for (const char* table : {"weakness", "monster_lair", "spells_2", "psionics_3"}) {
        SCOPED_TRACE(table);
        const host_test::Result six =
            RunVarnsRoll({"table", table, "-n", "6", "--seed", "41", "--json"});
        ASSERT_EQ(six.status, 0) << six.err;
        const std::vector<host_test::json> results = JsonLines(six.out);
        ASSERT_EQ(results.size(), 6u);
        for (std::size_t i = 0; i < results.size(); ++i) {
            EXPECT_EQ(results[i]["table"], table);
            EXPECT_EQ(results[i]["seed"], 41);
            // The index in the output counts from 1 while the vector counts from 0.
            EXPECT_EQ(results[i]["index"], static_cast<int>(i + 1));
            EXPECT_FALSE(results[i]["text"].get<std::string>().empty());
        }
        const host_test::Result fourth =
            RunVarnsRoll({"table", table, "--seed", "41", "--index", "4", "--json"});
        ASSERT_EQ(fourth.status, 0) << fourth.err;
        // The whole object is compared, so a single roll must repeat the table, seed, index and
        // text of the fourth result and not its text alone.
        EXPECT_EQ(JsonLines(fourth.out).at(0), results[3]);
    }
    // Common's weakness rows, as its own operation deals them.
    const host_test::Result weakness = RunVarnsRoll({"table", "weakness", "-n", "30", "--json"});
    std::set<std::string> rows;
    for (const vocabulary::Row& row : vocabulary::built_in::kWeakness)
        rows.insert(row.text);
    for (const host_test::json& result : JsonLines(weakness.out))
        EXPECT_EQ(rows.count(result["text"].get<std::string>()), 1u) << result.dump();

    const host_test::Result sheet = RunVarnsRoll({"table", "food", "-n", "2", "--seed", "9"});
    EXPECT_EQ(host_test::Lines(sheet.out).size(), 2u);
    EXPECT_NE(sheet.out.find("Food: "), std::string::npos);
    // The label gives seed and index, which is all that is needed to get this result back with
    // --seed 9 --index 2.
    EXPECT_NE(sheet.out.find(" (seed 9, #2)\n"), std::string::npos) << sheet.out;
    const host_test::Result csv =
        RunVarnsRoll({"table", "human_motive", "-n", "2", "--format", "csv"});
    // Anchored at the start: the header comes first, its line ends in CRLF, and the first record
    // follows at once.
    EXPECT_EQ(csv.out.rfind("table,seed,index,title,text\r\nhuman_motive,", 0), 0u) << csv.out;

    const host_test::Result typo = RunVarnsRoll({"table", "weaknes"});
    EXPECT_EQ(typo.status, 2);
    EXPECT_NE(typo.err.find("no table 'weaknes': did you mean weakness?"), std::string::npos)
        << typo.err;
    // A single table has no html form, so this is refused as a usage error with status 2 like the
    // mistyped name above.
    const host_test::Result html = RunVarnsRoll({"table", "food", "--format", "html"});
    EXPECT_EQ(html.status, 2);
    EXPECT_NE(html.err.find("not html"), std::string::npos) << html.err;
}

}  // namespace

namespace {

// A set without repeats, counted in the seed's numbers; when the classes run out, a message and
// status 1 within the redraw bound.
TEST(VarnsRollUnique, SkipsRepeatsAndStopsWhenTheyRunOut) {
    // Sixty names without a repeat. A human whose name was already had is skipped, so the run may
    // go past index 60 to find enough.
    const host_test::Result names =
        RunVarnsRoll({"human", "--unique", "name", "-n", "60", "--seed", "12", "--json"});
    ASSERT_EQ(names.status, 0) << names.err;
    std::set<std::string> seen;
    long long last = 0;
    for (const host_test::json& c : JsonLines(names.out)) {
        EXPECT_TRUE(seen.insert(c["name"].get<std::string>()).second) << c["name"];
        // Indexes must rise but need not follow one another: a skipped repeat leaves a gap, and
        // the number printed is still the seed's own.
        EXPECT_GT(c["index"].get<long long>(), last);
        last = c["index"].get<long long>();
        // Each is the seed's own character of that number.
        if (seen.size() == 40) {
            // One character far into the set is enough, and it saves starting the program sixty
            // times. It must come back by its index without --unique, which fails if skipped
            // characters were left out of the count.
            const host_test::Result again =
                RunVarnsRoll({"human", "--seed", "12", "--index", std::to_string(last), "--json"});
            EXPECT_EQ(JsonLines(again.out).at(0), c);
        }
    }
    EXPECT_EQ(seen.size(), 60u);

    // Seven is as many as there are monster classes, so this run must find every one of them; the
    // next asks for one more.
    const host_test::Result classes =
        RunVarnsRoll({"monster", "--unique", "class", "-n", "7", "--seed", "3", "--json"});
    ASSERT_EQ(classes.status, 0) << classes.err;
    std::set<std::string> titles;
    for (const host_test::json& c : JsonLines(classes.out))
        titles.insert(c["title"].get<std::string>());
    EXPECT_EQ(titles.size(), 7u);
    const host_test::Result eight =
        RunVarnsRoll({"monster", "--unique", "class", "-n", "8", "--seed", "3", "--json"});
    EXPECT_EQ(eight.status, 1);
    // The seven found are still printed before the run gives up. Its status is 1, as the command
    // line was right, where a usage error gives 2.
    EXPECT_EQ(JsonLines(eight.out).size(), 7u);
    EXPECT_NE(eight.err.find("--unique class: no new class in 1000 rolls"), std::string::npos)
        << eight.err;
    EXPECT_NE(eight.err.find("the classes ran out after 7 characters"), std::string::npos);

    // A kept character's name counts as had.
    const host_test::Result kept = RunVarnsRoll(
        {"human", "--unique", "name", "-n", "3", "--seed", "12", "--keep", "human:12:1", "--json"});
    ASSERT_EQ(kept.status, 0) << kept.err;
    std::set<std::string> kept_names;
    for (const host_test::json& c : JsonLines(kept.out))
        EXPECT_TRUE(kept_names.insert(c["name"].get<std::string>()).second);

    // These are refused while reading the command line, hence status 2 for each.
    for (const auto& [args, error] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"human", "--unique", "class"}, "only monsters have classes"},
             {{"monster", "--unique", "colour"}, "--unique takes name or class, not 'colour'"},
             {{"monster", "--unique", "name", "--index", "3"}, "drop --index"},
         }) {
        const host_test::Result bad = RunVarnsRoll(args);
        EXPECT_EQ(bad.status, 2);
        EXPECT_NE(bad.err.find(error), std::string::npos) << bad.err;
    }
}

}  // namespace

namespace {

// --stats counts each row a run drew, beside its expected share: over 10^5 rolls, each count
// of a row by weight or by range is within 4 binomial standard deviations of it.
TEST(VarnsRollStats, DetailCountsComeUpAsTheirWeightsAndRangesSay) {
    const std::string rules = host_test::TempPath("stats_pockets.toml");
    {
        // The file must be closed before the program is started, or its text might still sit in
        // the buffer.
        std::FILE* f = std::fopen(rules.c_str(), "w");
        std::fputs(kPockets, f);
        std::fclose(f);
    }
    const host_test::Result run = RunVarnsRoll(
        {"human", "--stats", "-n", "100000", "--seed", "9", "--rules", rules, "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const host_test::json summary = host_test::json::parse(run.out);
    // Keyed by name, so that the checks do not depend on the order in which the summary lists the
    // tables.
    std::map<std::string, host_test::json> tables;
    for (const host_test::json& table : summary["tables"])
        tables[table["name"].get<std::string>()] = table;
    // One table by weights, one by a die, one reached only through another, and one built in.
    for (const char* name : {"pocket", "container", "colour", "human_appearance"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(tables.count(name));
        const host_test::json& table = tables[name];
        // The bound uses each table's own draws, not the number of characters. Container is drawn
        // about 25000 times, so its tin box, at 1/6, is expected about 4167 times with a deviation
        // near 59.
        const double draws = table["draws"].get<double>();
        double expected_sum = 0;
        for (const host_test::json& row : table["rows"]) {
            ASSERT_TRUE(row.contains("expected"));
            const double p = row["expected"].get<double>();
            expected_sum += p;
            const double sd = std::sqrt(draws * p * (1 - p));
            EXPECT_LE(std::abs(row["count"].get<double>() - draws * p), 4 * sd) << row;
        }
        // The shares of a table must add up to 1; the tolerance is only for rounding in the sums
        // and in the printed numbers.
        EXPECT_NEAR(expected_sum, 1.0, 1e-9);
    }
    // Nested tables are drawn as often as the rows that name them came up.
    EXPECT_EQ(tables["pocket"]["draws"], 100000);
    // An exact match, not a statistical one: row 0 is the silver, which names one container each
    // time. In the same way row 2 of Container, the sock, names one colour.
    EXPECT_EQ(tables["container"]["draws"], tables["pocket"]["rows"][0]["count"]);
    EXPECT_EQ(tables["colour"]["draws"], tables["container"]["rows"][2]["count"]);
    EXPECT_NEAR(tables["container"]["rows"][1]["expected"].get<double>(), 6.0 / 36, 1e-12);
    // A set of different rows shows its counts alone: three draws a character.
    const host_test::json& charms = tables["charms"];
    // Three for each of the 100000 humans, as every row of a unique set counts as a draw.
    EXPECT_EQ(charms["draws"], 300000);
    for (const host_test::json& row : charms["rows"])
        EXPECT_FALSE(row.contains("expected")) << row;
    EXPECT_FALSE(tables.count("monster_lair"));  // no human drew from it

    // The text and the page show the same counts.
    const host_test::Result text =
        RunVarnsRoll({"human", "--stats", "-n", "200", "--seed", "9", "--rules", rules});
    const host_test::Result page = RunVarnsRoll(
        {"human", "--stats", "-n", "200", "--seed", "9", "--rules", rules, "--format", "html"});
    // Both runs need the file, so it goes only after the second, and still before any check can
    // end the test.
    std::remove(rules.c_str());
    ASSERT_EQ(text.status, 0) << text.err;
    ASSERT_EQ(page.status, 0) << page.err;
    EXPECT_NE(text.out.find("\nTables\n"), std::string::npos);
    EXPECT_NE(text.out.find("\n  Pocket (pocket): 200 draws\n"), std::string::npos);
    // 200 characters with three charms each make 600, while Pocket above has one draw a character.
    EXPECT_NE(text.out.find("\n  Charms (charms): 600 draws\n"), std::string::npos);
    EXPECT_NE(text.out.find("%  expected  25.0%\n"), std::string::npos);  // a silver row: 1 of 4
    EXPECT_NE(page.out.find("<h2>Tables</h2>"), std::string::npos);
    EXPECT_NE(page.out.find("<caption>Pocket (pocket), 200 draws</caption>"), std::string::npos);
    EXPECT_NE(page.out.find("<td>25.0%</td></tr>"), std::string::npos);
}

// The rules library's tables as the predator draws them over 10^5 rolls: food by a die,
// orientation by weights and the built-in weakness each row within 4 binomial standard
// deviations of its expected share; the pairs drawn until they differ counted, observed only;
// the same counts in every form of the summary.
TEST(VarnsRollStats, CommonTablesComeUpAsTheirWeightsSay) {
    // Replaces two of the library's tables. Food gives 12, 7 and 1 of the 20 faces to its rows;
    // orientation weighs 5, 2 and, for the row with no weight, 1, so 8 in all. Weakness is left as
    // built in.
    const std::string rules = host_test::TempPath("stats_common.toml");
    {
        std::FILE* f = std::fopen(rules.c_str(), "w");
        std::fputs(
            "[tables.food]\ndie = \"d20\"\nrows = [{ text = \"Ash\", range = [1, 12] }, "
            "{ text = \"Embers\", range = [13, 19] }, { text = \"Soot\", range = [20, 20] "
            "}]\n[tables.orientation]\nrows = [{ text = \"North\", weight = 5 }, "
            "{ text = \"South\", weight = 2 }, \"West\"]\n",
            f);
        std::fclose(f);
    }
    constexpr int kRolls = 100000;
    const host_test::Result run =
        RunVarnsRoll({"predator", "--stats", "-n", std::to_string(kRolls), "--seed", "21",
                      "--rules", rules, "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const host_test::json summary = host_test::json::parse(run.out);
    // Present only when the library does not log its draws, so its absence shows that these counts
    // are real.
    EXPECT_FALSE(summary.contains("not_counted"));
    std::map<std::string, host_test::json> tables;
    for (const host_test::json& table : summary["tables"])
        tables[table["name"].get<std::string>()] = table;
    // The tables drawn once for each predator, with the texts the file gave them. An empty list
    // means the built-in rows, for which only their number is checked.
    const std::map<std::string, std::vector<std::string>> alone = {
        {"food", {"Ash", "Embers", "Soot"}},
        {"orientation", {"North", "South", "West"}},
        {"weakness", {}},
    };
    for (const auto& [name, texts] : alone) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(tables.count(name));
        const host_test::json& table = tables[name];
        EXPECT_EQ(table["draws"], kRolls);
        // Finds the table's place in the vocabulary, from which the number of built-in rows is
        // taken when the file replaced none.
        const std::size_t id = vocabulary::TableOf(name);
        EXPECT_EQ(table["rows"].size(),
                  texts.empty() ? vocabulary::kTables[id].rows.size() : texts.size());
        double expected_sum = 0;
        for (std::size_t r = 0; r < table["rows"].size(); ++r) {
            const host_test::json& row = table["rows"][r];
            if (!texts.empty()) {
                EXPECT_EQ(row["text"], texts[r]);
            }
            ASSERT_TRUE(row.contains("expected")) << row;
            const double p = row["expected"].get<double>();
            expected_sum += p;
            const double sd = std::sqrt(kRolls * p * (1 - p));
            // For Soot, one face of 20, this allows 5000 give or take about 276.
            EXPECT_LE(std::abs(row["count"].get<double>() - kRolls * p), 4 * sd) << row;
        }
        EXPECT_NEAR(expected_sum, 1.0, 1e-9);
    }
    // Embers covers 13 to 19, which is seven faces, and West below has weight 1 of 8.
    EXPECT_DOUBLE_EQ(tables["food"]["rows"][1]["expected"].get<double>(), 7.0 / 20);
    EXPECT_DOUBLE_EQ(tables["orientation"]["rows"][2]["expected"].get<double>(), 1.0 / 8);
    // Each pair is dealt at its first draw by the no-repeat rule: two rows a predator.
    for (const char* name : {"damage", "abilities", "magic"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(tables.count(name));
        EXPECT_EQ(tables[name]["draws"], 2 * kRolls);
        std::int64_t sum = 0;
        for (const host_test::json& row : tables[name]["rows"]) {
            // The second row of a pair depends on the first, so no simple share fits, and the
            // summary must not claim one.
            EXPECT_FALSE(row.contains("expected")) << row;
            sum += row["count"].get<std::int64_t>();
        }
        // Every draw is found under some row: nothing is lost between the log and the rows shown.
        EXPECT_EQ(sum, 2 * kRolls);
    }
    EXPECT_FALSE(tables.count("spells_1"));  // no predator draws spells

    // The same 200 predators of the same seed each time, so any difference between the texts comes
    // from the format alone.
    const auto form = [&](const char* format) {
        const host_test::Result r = RunVarnsRoll({"predator", "--stats", "-n", "200", "--seed",
                                                  "21", "--rules", rules, "--format", format});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    };
    // All three are rolled here because each run reads the rules file, which the next line
    // removes.
    const std::string text = form("sheet"), csv = form("csv"), page = form("html");
    std::remove(rules.c_str());
    EXPECT_NE(text.find("\n  Food (food): 200 draws\n    Ash "), std::string::npos) << text;
    EXPECT_NE(text.find("\n  Damage (damage): 400 draws\n"), std::string::npos);
    EXPECT_NE(csv.find("\r\ntable,food,Food,,,,200,,"), std::string::npos) << csv;
    // The 0.6 is Ash's expected share, 12 faces of 20, and the count follows it.
    EXPECT_NE(csv.find("\r\nrow,food,Ash,,,0.6,"), std::string::npos);
    EXPECT_NE(csv.find("\r\ntable,damage,Damage,,,,400,,"), std::string::npos);
    EXPECT_NE(page.find("<caption>Food (food), 200 draws</caption>"), std::string::npos);
    EXPECT_NE(page.find("<caption>Damage (damage), 400 draws</caption>"), std::string::npos);
}

// A rules library that logs none of its draws (not the stand-in) has its tables said to be not
// counted, in every form; --no-details leaves every table out, as the summary was without them.
TEST(VarnsRollStats, TablesOfACommonThatLogsNothingAreNotCounted) {
    // The process id in the folder's name keeps test programs that run at the same time out of
    // each other's way.
    const host_test::PluginFolder spread(std::filesystem::temp_directory_path() /
                                             ("varns-roll-uncounted-" + std::to_string(getpid())),
                                         SPREAD_COMMON);
    // Runs the same 50 monsters with the other library in the format asked for; passing false adds
    // --no-details.
    const auto form = [&](const char* format, bool details = true) {
        std::vector<std::string> args = {"monster", "--stats",  "-n",          "50",       "--seed",
                                         "3",       "--plugin", spread.plugin, "--format", format};
        if (!details) args.push_back("--no-details");
        const host_test::Result r = RunVarnsRoll(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    };
    const host_test::json summary = host_test::json::parse(form("json"));
    ASSERT_TRUE(summary.contains("not_counted"));
    // Every one of the library's tables is listed, in the vocabulary's order as far as the first
    // entry shows.
    EXPECT_EQ(summary["not_counted"].size(), vocabulary::kTables.size());
    EXPECT_EQ(summary["not_counted"][0], "damage");
    // What remains under "tables" must be the monsters' detail tables, which do not depend on the
    // library's log.
    for (const host_test::json& table : summary["tables"])
        EXPECT_EQ(table["name"].get<std::string>().rfind("monster_", 0), 0u) << table["name"];
    const std::string text = form("sheet");
    EXPECT_NE(text.find("\nNot counted: the rules library's tables (damage, abilities, "),
              std::string::npos)
        << text;
    EXPECT_NE(form("csv").find("\r\nnot_counted,psionics_3,,,,,,,\r\n"), std::string::npos);
    const std::string page = form("html");
    EXPECT_NE(page.find("<p>Not counted: the rules library"), std::string::npos) << page;

    // Without details neither the counts nor the note on uncounted tables may appear. The JSON
    // keeps an empty "tables" list, while the sheet drops the heading altogether.
    const host_test::json bare = host_test::json::parse(form("json", false));
    EXPECT_FALSE(bare.contains("not_counted"));
    EXPECT_TRUE(bare["tables"].empty());
    EXPECT_EQ(form("sheet", false).find("Tables"), std::string::npos);
}

}  // namespace
