#include "host/rules/rules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/stand_in.h"
#include "host/rules/apply.h"
#include "host/rules/needs.h"

namespace {

using host::rules::Loaded;
using host::rules::LoadRules;

std::string Repeat(char c, std::size_t n) {
    return std::string(n, c);
}

// A table of `n` rows with different texts, as a rules file's [tables.NAME].
std::string TableOf(const std::string& name, std::size_t n, const std::string& title = "T") {
    std::string out = "[tables." + name + "]\ntitle = \"" + title + "\"\nrows = [";
    for (std::size_t i = 0; i < n; ++i)
        out += "\"row " + std::to_string(i) + "\", ";
    return out + "]\n";
}

TEST(RulesPrint, LoadsBackToTheBuiltInLabelsNamesAndEveryBuiltInRow) {
    const Loaded loaded = LoadRules(host::rules::PrintBuiltInRules(), "built-in.toml");
    ASSERT_TRUE(loaded.ok) << (loaded.errors.empty() ? "" : loaded.errors[0]);
    EXPECT_TRUE(loaded.notices.empty()) << loaded.notices[0];

    ASSERT_EQ(loaded.rules.labels.size(), host::rules::LabelKeys().size());
    for (std::size_t i = 0; i < loaded.rules.labels.size(); ++i) {
        EXPECT_EQ(loaded.rules.labels[i].key, host::rules::LabelKeys()[i].key);
        EXPECT_EQ(loaded.rules.labels[i].text,
                  host::rules::BuiltInLabel(host::rules::LabelKeys()[i].key));
    }
    const host::NameTable& names = host::BuiltInNames();
    EXPECT_EQ(loaded.rules.names.first,
              std::vector<std::string>(names.first.begin(), names.first.end()));
    EXPECT_EQ(loaded.rules.names.epithets,
              std::vector<std::string>(names.epithets.begin(), names.epithets.end()));
    std::size_t count = 0;
    const stand_in::Table* built_in = stand_in::BuiltInTables(count);
    ASSERT_EQ(loaded.rules.tables.size(), count);
    for (std::size_t t = 0; t < count; ++t) {
        SCOPED_TRACE(built_in[t].key);
        EXPECT_EQ(loaded.rules.tables[t].id, t);
        EXPECT_EQ(host::rules::TableNames()[t], built_in[t].key);
        ASSERT_EQ(loaded.rules.tables[t].rows.size(), built_in[t].size);
        for (std::size_t r = 0; r < built_in[t].size; ++r) {
            EXPECT_EQ(loaded.rules.tables[t].rows[r].title, built_in[t].rows[r].title);
            EXPECT_EQ(loaded.rules.tables[t].rows[r].text, built_in[t].rows[r].text);
        }
    }
}

TEST(RulesLoad, AnEmptyFileGivesNothingAndAGivenTableOnlyItself) {
    const Loaded empty = LoadRules("# nothing\n", "empty.toml");
    ASSERT_TRUE(empty.ok);
    EXPECT_TRUE(empty.rules.labels.empty());
    EXPECT_TRUE(empty.rules.tables.empty());

    const Loaded one = LoadRules(
        "[labels]\nspeed = \"Swiftness\"\n[tables.food]\n"
        "rows = [\"Moss\", { title = \"Diet\", text = \"Rust\" }, { text = \"\" }]\ntitle = "
        "\"Food\"\n",
        "one.toml");
    ASSERT_TRUE(one.ok) << one.errors[0];
    ASSERT_EQ(one.rules.labels.size(), 1u);
    EXPECT_EQ(host::rules::LabelFor(one.rules, "speed"), "Swiftness");
    EXPECT_EQ(host::rules::LabelFor(one.rules, "ppe"), "PPE");
    ASSERT_EQ(one.rules.tables.size(), 1u);
    EXPECT_EQ(one.rules.tables[0].id, 3u);
    const std::vector<host::rules::Row> rows = {{"Food", "Moss"}, {"Diet", "Rust"}, {"Food", ""}};
    EXPECT_EQ(one.rules.tables[0].rows, rows);
}

// Each bad file: its first error in full or in part, and where it points.
struct BadFile {
    const char* what;
    std::string contents;
    std::string error;  // a part of the first error
    std::string at;     // "bad.toml:LINE:COL: "
};

std::vector<BadFile> BadFiles() {
    const std::string magic4 =
        "[tables.magic]\ntitle = \"M\"\nrows = [\"a\", \"b\", \"c\", \"d\", \"a\"]\n";
    return {
        {"syntax", "[labels\nspeed = 1\n", "syntax error", "bad.toml:1:"},
        {"duplicate key", "[labels]\nspeed = \"a\"\nspeed = \"b\"\n", "syntax error",
         "bad.toml:3:"},
        {"invalid UTF-8 in the file", "[labels]\nspeed = \"\xC3\"\n", "syntax error",
         "bad.toml:2:"},
        {"unknown key", "colour = 1\n", "unknown key \"colour\"", "bad.toml:1:1: "},
        {"unknown label", "[labels]\natribute_1 = \"Brawn\"\n",
         "[labels]: unknown label \"atribute_1\"", "bad.toml:2:1: "},
        {"unknown table", "[tables.damge]\nrows = [\"x\"]\n", "unknown table \"damge\"",
         "bad.toml:1:"},
        {"unknown table key", "[tables.food]\ntitle = \"F\"\nrow = [\"x\"]\n",
         "[tables.food]: unknown key \"row\"", "bad.toml:3:1: "},
        {"unknown row key", "[tables.food]\nrows = [{ title = \"F\", txt = \"x\" }]\n",
         "[tables.food] row 1: unknown key \"txt\"", "bad.toml:2:"},
        {"label of a wrong type", "[labels]\nspeed = 3\n", "must be a string, not an integer",
         "bad.toml:2:9: "},
        {"labels not a table", "labels = \"x\"\n", "[labels]: must be a table, not a string",
         "bad.toml:1:"},
        {"rows not an array", "[tables.food]\nrows = \"x\"\n", "must be an array, not a string",
         "bad.toml:2:"},
        {"row of a wrong type", "[tables.food]\ntitle = \"F\"\nrows = [\"a\", 2]\n",
         "[tables.food] row 2: must be a string or", "bad.toml:3:"},
        {"no rows", "[tables.food]\ntitle = \"F\"\n", "[tables.food]: has no rows", "bad.toml:1:"},
        {"empty rows", "[tables.food]\nrows = []\n", "has no rows; give at least one",
         "bad.toml:2:"},
        {"no title", "[tables.food]\nrows = [\"a\"]\n", "row 1: has no title", "bad.toml:2:"},
        {"title of 16 bytes",
         "[tables.food]\nrows = [{ title = \"" + Repeat('t', 16) + "\", text = \"x\" }]\n",
         "the title is 16 bytes; the limit is 15 (a title field is 16 bytes with its NUL)",
         "bad.toml:2:"},
        {"text of 256 bytes",
         "[tables.food]\ntitle = \"F\"\nrows = [\"" + Repeat('x', 256) + "\"]\n",
         "row 1: the text is 256 bytes; the limit is 255 (a text field is 256 bytes with its NUL)",
         "bad.toml:3:"},
        {"label of 33 bytes", "[labels]\nspeed = \"" + Repeat('s', 33) + "\"\n",
         "the label is 33 bytes; the limit is 32", "bad.toml:2:"},
        {"empty label", "[labels]\nspeed = \"\"\n", "the label is empty", "bad.toml:2:"},
        {"tab in a text", "[tables.food]\ntitle = \"F\"\nrows = [\"a\\tb\"]\n",
         "holds the control character U+0009 at offset 1", "bad.toml:3:"},
        {"NUL in a title", "[tables.food]\ntitle = \"F\\u0000\"\nrows = [\"a\"]\n",
         "the title holds the control character U+0000", "bad.toml:2:"},
        {"C1 control in a label", "[labels]\nppe = \"a\\u0085\"\n", "control character U+0085",
         "bad.toml:2:"},
        {"one damage row", TableOf("damage", 1),
         "[tables.damage]: has 1 row; the predator draws two natural weapons until their row "
         "numbers differ, so it needs at least 2",
         "bad.toml:3:"},
        {"four different magic texts", magic4,
         "[tables.magic]: has 4 different texts; the demon mystic draws five magic powers until "
         "Compare finds them all different, so it needs at least 5",
         "bad.toml:3:"},
        {"five master powers", TableOf("psionics_3", 5),
         "has 5 different texts; the master psionicist draws six master powers", "bad.toml:3:"},
        {"one cybernetic", TableOf("cybernetics", 1), "has 1 different text; the cyborg",
         "bad.toml:3:"},
        {"101 rows", TableOf("food", 101), "has 101 rows; a table holds at most 100",
         "bad.toml:3:"},
        {"names without first names", "[names]\nepithets = [\"the Grey\"]\n",
         "[names]: has no first = [...]", "bad.toml:1:"},
        {"names of an unknown key", "[names]\nfirst = [\"A\"]\nlast = [\"B\"]\n",
         "[names]: unknown key \"last\"", "bad.toml:3:1: "},
        {"no first names", "[names]\nfirst = []\n", "[names] first: has 0 names; a list holds 1",
         "bad.toml:2:"},
        {"a first name not a string", "[names]\nfirst = [\"A\", 3]\n",
         "[names] first 2: the name must be a string, not an integer", "bad.toml:2:"},
        {"a first name of 25 bytes", "[names]\nfirst = [\"" + Repeat('n', 25) + "\"]\n",
         "[names] first 1: the name is 25 bytes; the limit is 24", "bad.toml:2:"},
        {"an epithet of 33 bytes",
         "[names]\nfirst = [\"A\"]\nepithets = [\"" + Repeat('e', 33) + "\"]\n",
         "[names] epithets 1: the name is 33 bytes; the limit is 32", "bad.toml:3:"},
        {"an empty epithet", "[names]\nfirst = [\"A\"]\nepithets = [\"\"]\n",
         "[names] epithets 1: the name is empty", "bad.toml:3:"},
        {"a control in a name", "[names]\nfirst = [\"A\\u001b\"]\n",
         "[names] first 1: the name holds the control character U+001B", "bad.toml:2:"},
        {"names not a table", "names = [\"A\"]\n", "[names]: must be a table, not an array",
         "bad.toml:1:"},
    };
}

TEST(RulesLoad, EveryBadFileGivesItsErrorWithFileLineAndColumnAndNoRules) {
    for (const BadFile& bad : BadFiles()) {
        SCOPED_TRACE(bad.what);
        const Loaded loaded = LoadRules(bad.contents, "bad.toml");
        EXPECT_FALSE(loaded.ok);
        ASSERT_FALSE(loaded.errors.empty());
        EXPECT_NE(loaded.errors[0].find(bad.error), std::string::npos) << loaded.errors[0];
        EXPECT_EQ(loaded.errors[0].rfind(bad.at, 0), 0u) << loaded.errors[0];
        EXPECT_TRUE(loaded.rules.labels.empty() && loaded.rules.tables.empty() &&
                    loaded.rules.names.first.empty());
    }
}

// [names] gives its lists as written, and only a file that gives names has them in its digest.
TEST(RulesLoad, NamesComeAsGivenAndJoinTheDigestOnlyWhenGiven) {
    const std::string labels = "[labels]\nspeed = \"Swiftness\"\n";
    const Loaded plain = LoadRules(labels, "a.toml");
    const Loaded named = LoadRules(
        labels + "[names]\nfirst = [\"\u00c9mile\", \"Ro\"]\nepithets = [\"of Ash\"]\n", "b.toml");
    const Loaded first_only =
        LoadRules(labels + "[names]\nfirst = [\"\u00c9mile\", \"Ro\"]\n", "c.toml");
    ASSERT_TRUE(plain.ok && named.ok && first_only.ok);
    EXPECT_EQ(named.rules.names.first, (std::vector<std::string>{"\u00c9mile", "Ro"}));
    EXPECT_EQ(named.rules.names.epithets, std::vector<std::string>{"of Ash"});
    EXPECT_TRUE(first_only.rules.names.epithets.empty());
    EXPECT_EQ(plain.rules.digest, LoadRules(labels + "# names later\n", "d.toml").rules.digest);
    EXPECT_NE(plain.rules.digest, named.rules.digest);
    EXPECT_NE(named.rules.digest, first_only.rules.digest);
}

TEST(RulesLoad, ReportsEveryErrorUpToTheBoundThenCountsTheRest) {
    std::string contents = "[labels]\n";
    for (int i = 0; i < 30; ++i)
        contents += "wrong_" + std::to_string(i) + " = \"x\"\n";
    contents += "[tables.magic]\ntitle = \"M\"\nrows = [\"a\"]\n";
    const Loaded loaded = LoadRules(contents, "many.toml");
    ASSERT_EQ(loaded.errors.size(), host::rules::kMaxErrors + 1);
    EXPECT_EQ(loaded.errors.back(), "many.toml: 11 more errors not shown");
    EXPECT_EQ(loaded.errors[1].rfind("many.toml:3:1: [labels]: unknown label \"wrong_1\"", 0), 0u)
        << loaded.errors[1];
}

TEST(RulesLoad, KeysAndParserTextInMessagesCannotCarryControls) {
    const Loaded loaded = LoadRules("\"a\\u001b[31m\" = 1\n", "k.toml");
    ASSERT_EQ(loaded.errors.size(), 1u);
    EXPECT_EQ(loaded.errors[0],
              "k.toml:1:1: unknown key \"a?[31m\": a rules file has [labels], [names] "
              "and [tables.NAME]");
}

TEST(RulesLoad, AMissingTestedTextIsANoticeSayingWhatItChanges) {
    const Loaded loaded = LoadRules(TableOf("damage", 3) + TableOf("bionic_limbs", 2), "n.toml");
    ASSERT_TRUE(loaded.ok) << loaded.errors[0];
    std::size_t damage = 0, limbs = 0;
    for (const host::rules::TestedText& tested : host::rules::TestedTexts()) {
        damage += tested.table == 0;
        limbs += tested.table == 6;
    }
    ASSERT_EQ(loaded.notices.size(), damage + limbs);
    EXPECT_EQ(loaded.notices[0],
              "n.toml:3:8: [tables.damage]: no row has the text \"1d6+1MD: 1d4+1 Tentacles for "
              "arms\": no natural weapon raises the predator's creature score by 1");
    EXPECT_NE(loaded.notices.back().find("[tables.bionic_accessories_3] goes unused"),
              std::string::npos);
}

TEST(RulesDigest, FollowsTheLabelsAndRowsNotTheLayout) {
    const std::string a = "[labels]\nspeed = \"Pace\"\n" + TableOf("food", 2);
    const std::string same =
        "# a comment\n[tables.food]\nrows = [ { title = \"T\", text = \"row 0\" },"
        " { title = \"T\", text = \"row 1\" } ]\n[labels]\nspeed = 'Pace'\n";
    const Loaded first = LoadRules(a, "a.toml");
    const Loaded second = LoadRules(same, "b.toml");
    ASSERT_TRUE(first.ok && second.ok);
    EXPECT_EQ(first.rules.digest.size(), 12u);
    EXPECT_EQ(first.rules.digest, second.rules.digest);
    for (const std::string& other :
         {"[labels]\nspeed = \"Pac\"\n" + TableOf("food", 2), TableOf("food", 2),
          "[labels]\nspeed = \"Pace\"\n" + TableOf("food", 3),
          "[labels]\nspeed = \"Pace\"\n" + TableOf("food", 2, "U")}) {
        const Loaded changed = LoadRules(other, "c.toml");
        ASSERT_TRUE(changed.ok);
        EXPECT_NE(changed.rules.digest, first.rules.digest) << other;
    }
}

TEST(RulesText, RefusesInvalidUtf8ControlsAndLength) {
    const struct {
        std::string text;
        std::size_t limit;
        std::string fault;
    } cases[] = {
        {"", 5, ""},
        {"\xC3\x84rger \xE2\x82\xAC \xF0\x9F\x90\x89", 15, ""},
        {"abcdef", 5, "is 6 bytes; the limit is 5"},
        {"ab\xC3", 5, "is not valid UTF-8 (byte 0xC3 at offset 2)"},
        {"\xC0\xAF", 5, "is not valid UTF-8 (byte 0xC0 at offset 0)"},
        {"\xED\xA0\x80", 5, "is not valid UTF-8 (byte 0xED at offset 0)"},
        {"\xF4\x90\x80\x80", 5, "is not valid UTF-8 (byte 0xF4 at offset 0)"},
        {"\x80", 5, "is not valid UTF-8 (byte 0x80 at offset 0)"},
        {"a\nb", 5, "holds the control character U+000A at offset 1"},
        {"a\x7F", 5, "holds the control character U+007F at offset 1"},
        {"\xC2\x9F", 5, "holds the control character U+009F at offset 0"},
        {"\xC2\xA0", 5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::rules::TextFault(c.text, c.limit), c.fault) << c.text;
}

TEST(RulesNeeds, EveryTestedTextIsInItsBuiltInTable) {
    std::size_t count = 0;
    const stand_in::Table* built_in = stand_in::BuiltInTables(count);
    ASSERT_EQ(host::rules::TableNeeds().size(), count);
    for (std::size_t t = 0; t < count; ++t)
        EXPECT_EQ(std::string(host::rules::TableNeeds()[t].name), built_in[t].key);
    for (const host::rules::TestedText& tested : host::rules::TestedTexts()) {
        const stand_in::Table& table = built_in[tested.table];
        bool found = false;
        for (std::size_t r = 0; r < table.size; ++r)
            found = found || std::string(table.rows[r].text) == tested.text;
        EXPECT_TRUE(found) << tested.text;
    }
}

}  // namespace

namespace {

// Characters in the blocks where toml++'s blank test has no answer, at the places it asks.
TEST(RulesLoad, NonAsciiWhereTheParserLooksForABlank) {
    const Loaded after_key = LoadRules(
        "[\xEF\xBB\x88"
        "e= \".food]\x07",
        "gap.toml");
    EXPECT_FALSE(after_key.ok);
    EXPECT_NE(after_key.errors.at(0).find("syntax error"), std::string::npos);

    const Loaded header = LoadRules("[\xC3\xA9]\n", "h.toml");
    EXPECT_NE(header.errors.at(0).find("h.toml:1:2: syntax error"), std::string::npos)
        << header.errors.at(0);

    const Loaded continued = LoadRules(
        "[tables.food]\ntitle = \"F\"\nrows = [\"\"\"Gl\\\n   \xC3\xA9"
        "e \xD0\x96\"\"\"]\n",
        "c.toml");
    ASSERT_TRUE(continued.ok) << continued.errors.at(0);
    EXPECT_EQ(continued.rules.tables.at(0).rows.at(0).text,
              "Gl\xC3\xA9"
              "e \xD0\x96");
}

}  // namespace

namespace {

// What a fake Common's tables function was handed, and what it answers.
std::vector<std::string> g_handed;
std::uint32_t g_faults = 0;

std::uint32_t FakeTake(const CommonTable* tables, std::uint32_t count, char* errors,
                       std::uint32_t size) {
    g_handed.clear();
    for (std::uint32_t t = 0; t < count; ++t) {
        g_handed.push_back(tables[t].name);
        for (std::uint32_t r = 0; r < tables[t].row_count; ++r)
            g_handed.push_back(std::string(tables[t].rows[r].title) + "|" + tables[t].rows[r].text);
    }
    std::snprintf(errors, size, "table food: one\ntable magic: two\n");
    return g_faults;
}

TEST(RulesGive, HandsEveryGivenRowAndSaysWhyWhenRefused) {
    const Loaded loaded = LoadRules(
        "[tables.food]\ntitle = \"F\"\nrows = [\"a\", \"b\"]\n[tables.damage]\n"
        "rows = [{ title = \"C\", text = \"x\" }, { title = \"D\", text = \"y\" }]\n",
        "g.toml");
    ASSERT_TRUE(loaded.ok);
    g_faults = 0;
    EXPECT_EQ(host::rules::GiveTables(loaded.rules, FakeTake), "");
    EXPECT_EQ(g_handed, (std::vector<std::string>{"damage", "C|x", "D|y", "food", "F|a", "F|b"}));
    g_faults = 2;
    EXPECT_EQ(host::rules::GiveTables(loaded.rules, FakeTake),
              "Common refused the tables: table food: one; table magic: two");
    EXPECT_EQ(host::rules::GiveTables(loaded.rules, nullptr), "this Common cannot take tables");

    g_handed.clear();
    const Loaded labels_only = LoadRules("[labels]\nppe = \"Embers\"\n", "l.toml");
    EXPECT_EQ(host::rules::GiveTables(labels_only.rules, nullptr), "");
    EXPECT_EQ(host::rules::GiveTables(labels_only.rules, FakeTake), "");
    EXPECT_TRUE(g_handed.empty()) << "no tables, no call";
}

}  // namespace
