/*
 * Feeds small rules files, written as C++ strings, to the loader and checks what comes back: the
 * rules with their digest, or errors and notices that name file, line and column. The rules
 * printed from the built-in data go through the same loader, so printer and parser are held to
 * each other. The limits on texts are checked directly too. The last part hands loaded tables to
 * two fake takers, which record what they get in file-level variables. A test sets the fakes'
 * answer before the call and reads the record after it.
 */
#include "host/rules/rules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/catalog/fixed_texts.h"
#include "host/rules/apply.h"
#include "vocabulary/tables.h"

namespace {

using host::rules::Loaded;
using host::rules::LoadRules;

// Used to build texts one byte past a limit, such as a title of 16 bytes where 15 are allowed.
std::string Repeat(char c, std::size_t n) {
    return std::string(n, c);
}

// A table of `n` rows with different texts, as a rules file's [tables.NAME].
std::string TableOf(const std::string& name, std::size_t n, const std::string& title = "T") {
    std::string out = "[tables." + name + "]\ntitle = \"" + title + "\"\nrows = [";
    // The comma after the last row is left in place, since TOML allows one before the closing
    // bracket.
    for (std::size_t i = 0; i < n; ++i)
        out += "\"row " + std::to_string(i) + "\", ";
    return out + "]\n";
}

// A round trip: whatever the printer writes must come back through the loader equal to the data it
// was printed from. A label, name list or table added to the built-in data is covered without a
// change here, because the loops run over that data.
TEST(RulesPrint, LoadsBackToTheBuiltInLabelsNamesAndEveryBuiltInRow) {
    const Loaded loaded = LoadRules(host::rules::PrintBuiltInRules(), "built-in.toml");
    // The streamed message is evaluated only when the check fails. The test for an empty list is
    // needed for a load that fails without giving an error, where errors[0] would not exist.
    ASSERT_TRUE(loaded.ok) << (loaded.errors.empty() ? "" : loaded.errors[0]);
    EXPECT_TRUE(loaded.notices.empty()) << loaded.notices[0];

    ASSERT_EQ(loaded.rules.labels.size(), host::rules::LabelKeys().size());
    // Each label as the stand-in makes it: its pattern where it has one.
    const host::Labels& stand_in_labels = host::rules::StandInLabels();
    // The three lists run in parallel: entry i of each belongs to the same key. A label whose
    // pattern is empty was printed from its built-in text, so that is what must come back.
    for (std::size_t i = 0; i < loaded.rules.labels.size(); ++i) {
        const std::string_view key = host::rules::LabelKeys()[i].key;
        EXPECT_EQ(loaded.rules.labels[i].key, key);
        EXPECT_EQ(loaded.rules.labels[i].text, stand_in_labels.pattern[i].empty()
                                                   ? host::rules::BuiltInLabel(key)
                                                   : stand_in_labels.pattern[i]);
    }
    // Each kind's names under its own table.
    EXPECT_TRUE(loaded.rules.names.first.empty());
    // The shared [names] list stays empty, and the kind's own value is the index into kind_names.
    // A kind added to kKinds therefore needs its slot there.
    for (const host::Kind kind : host::kKinds) {
        const host::NameTable& names = host::BuiltInNames(kind);
        const host::rules::Names& printed = loaded.rules.kind_names[static_cast<std::size_t>(kind)];
        // The built-in lists are copied into vectors of strings so that the comparison is by
        // content and order, with a readable difference on failure.
        EXPECT_EQ(printed.first, std::vector<std::string>(names.first.begin(), names.first.end()));
        EXPECT_EQ(printed.epithets,
                  std::vector<std::string>(names.epithets.begin(), names.epithets.end()));
    }
    const auto& built_in = vocabulary::kTables;
    // Both sizes are asserted, here and for each table's rows, since the indexing below would run
    // past the end of the shorter list.
    ASSERT_EQ(loaded.rules.tables.size(), built_in.size());
    for (std::size_t t = 0; t < built_in.size(); ++t) {
        SCOPED_TRACE(built_in[t].name);
        // A table's id is its position in vocabulary::kTables, and a full print keeps that order.
        EXPECT_EQ(loaded.rules.tables[t].id, t);
        ASSERT_EQ(loaded.rules.tables[t].rows.size(), built_in[t].rows.size());
        for (std::size_t r = 0; r < built_in[t].rows.size(); ++r) {
            EXPECT_EQ(loaded.rules.tables[t].rows[r].title, built_in[t].rows[r].title);
            EXPECT_EQ(loaded.rules.tables[t].rows[r].text, built_in[t].rows[r].text);
        }
    }
}

// Every fixed text stands in the printed rules as a commented example that loads when its #
// is taken out.
TEST(RulesPrint, EveryFixedTextIsACommentedExampleThatLoads) {
    std::string printed = host::rules::PrintBuiltInRules();
    std::size_t examples = 0;
    // A match is a line that starts with #, a blank and a quote. Erasing two characters after the
    // newline turns `# "Major" = ...` into `"Major" = ...`. The search can go on from the same
    // place, as that newline is now followed by a quote and no longer matches.
    for (std::size_t at = printed.find("\n# \""); at != std::string::npos;
         at = printed.find("\n# \"", at)) {
        printed.erase(at + 1, 2);
        ++examples;
    }
    // The total guards the search pattern as well: an ordinary comment that began with a quote
    // would also be uncovered and would make the count too high.
    EXPECT_EQ(examples, host::kFixedTextCount + host::kHostWordCount);
    const Loaded loaded = LoadRules(printed, "texts.toml");
    ASSERT_TRUE(loaded.ok) << loaded.errors.at(0);
    ASSERT_EQ(loaded.rules.texts.size(), host::kFixedTextCount);
    for (std::size_t i = 0; i < host::kFixedTextCount; ++i) {
        // Each example maps a text to itself, so taking out the # alone changes nothing in what is
        // shown. Key and text must both equal the fixed text at the same index.
        EXPECT_EQ(loaded.rules.texts[i].key, host::FixedTexts()[i].text);
        EXPECT_EQ(loaded.rules.texts[i].text, host::FixedTexts()[i].text);
    }
    // The uncovered lines part into two lists: the fixed texts are in rules.texts and the host's
    // words in rules.words. For the words only the key is compared.
    ASSERT_EQ(loaded.rules.words.size(), host::kHostWordCount);
    for (std::size_t i = 0; i < host::kHostWordCount; ++i)
        EXPECT_EQ(loaded.rules.words[i].key, host::kHostWords[i].word);
}

// A label may be { label = ..., description = ... }; another key, or none for the label, is an
// error; the description counts in the digest.
TEST(RulesLoad, ALabelMayBringItsOwnDescription) {
    const Loaded described =
        LoadRules("[labels]\nspeed = { label = \"Pace\", description = \"Strides.\" }\n", "d.toml");
    ASSERT_TRUE(described.ok) << described.errors.at(0);
    ASSERT_EQ(described.rules.labels.size(), 1u);
    EXPECT_EQ(described.rules.labels[0].text, "Pace");
    EXPECT_EQ(described.rules.labels[0].description, "Strides.");
    // Both files show the label "Pace", so the description is the one thing that can make the
    // digests differ.
    EXPECT_NE(described.rules.digest,
              LoadRules("[labels]\nspeed = \"Pace\"\n", "p.toml").rules.digest);
    // The first file has a label and a key that is not known; the second has a description but no
    // label to go with it.
    for (const char* bad : {"[labels]\nspeed = { label = \"Pace\", about = \"x\" }\n",
                            "[labels]\nspeed = { description = \"x\" }\n"}) {
        const Loaded refused = LoadRules(bad, "b.toml");
        EXPECT_FALSE(refused.ok) << bad;
    }
}

// Loading fills in nothing for what a file leaves out. The built-in label appears only when
// LabelFor is asked for a key the file did not give.
TEST(RulesLoad, AnEmptyFileGivesNothingAndAGivenTableOnlyItself) {
    const Loaded empty = LoadRules("# nothing\n", "empty.toml");
    ASSERT_TRUE(empty.ok);
    EXPECT_TRUE(empty.rules.labels.empty());
    EXPECT_TRUE(empty.rules.tables.empty());

    // The title stands after the rows on purpose: a row without a title takes the table's one
    // wherever it is written. The third row shows that an empty row text is accepted, unlike an
    // empty label or an empty fixed text.
    const Loaded one = LoadRules(
        "[labels]\nspeed = \"Swiftness\"\n[tables.food]\n"
        "rows = [\"Moss\", { title = \"Diet\", text = \"Rust\" }, { text = \"\" }]\ntitle = "
        "\"Food\"\n",
        "one.toml");
    ASSERT_TRUE(one.ok) << one.errors[0];
    ASSERT_EQ(one.rules.labels.size(), 1u);
    EXPECT_EQ(host::rules::LabelFor(one.rules, "speed"), "Swiftness");
    EXPECT_EQ(host::rules::LabelFor(one.rules, "ppe"), "Ember");
    ASSERT_EQ(one.rules.tables.size(), 1u);
    // The id is the place of the food table among the built-in tables, not its place in this file,
    // where it is the first and only one.
    EXPECT_EQ(one.rules.tables[0].id, 3u);
    // "Moss" and the empty text take the table's title "Food"; the second row keeps its own,
    // "Diet".
    const std::vector<host::rules::Row> rows = {{"Food", "Moss"}, {"Diet", "Rust"}, {"Food", ""}};
    EXPECT_EQ(one.rules.tables[0].rows, rows);
}

// Each bad file: its first error in full or in part, and where it points.
struct BadFile {
    // Names the case in the trace when a check fails.
    const char* what;
    // A string rather than a literal pointer, because some cases are put together at run time with
    // Repeat or TableOf.
    std::string contents;
    std::string error;  // a part of the first error
    std::string at;     // "bad.toml:LINE:COL: "
};

// To add a case, choose a file whose first error is the one meant, because the test reads
// errors[0]. A later error in the same file would go unnoticed.
std::vector<BadFile> BadFiles() {
    // Five rows but four different texts, as "a" comes twice. The case shows that the minimum for
    // this table counts different texts, so a repeated row does not help to reach five.
    const std::string magic4 =
        "[tables.magic]\ntitle = \"M\"\nrows = [\"a\", \"b\", \"c\", \"d\", \"a\"]\n";
    return {
        {"header not closed", "[labels\nspeed = 1\n", "a table header ends with ]", "bad.toml:1:"},
        {"string not closed", "[labels]\nspeed = \"Pace\nppe = \"P\"\n",
         "a string is not closed before the end of the line", "bad.toml:2:"},
        {"string not closed at the end", "[labels]\nspeed = \"Pace",
         "a string is not closed before the end of the file", "bad.toml:2:"},
        {"unquoted text", "[labels]\nspeed = Pace\n", "write a text in quotes", "bad.toml:2:"},
        {"duplicate key", "[labels]\nspeed = \"a\"\nspeed = \"b\"\n", "this key is given twice",
         "bad.toml:3:"},
        {"invalid UTF-8 in the file", "[labels]\nspeed = \"\xC3\"\n",
         "the file is not valid UTF-8 here", "bad.toml:2:"},
        {"unknown key", "colour = 1\n",
         "unknown key \"colour\"; a rules file has [labels], [names], [texts], [tables.NAME] and "
         "[details.NAME]",
         "bad.toml:1:1: "},
        {"mistyped key", "labls = 1\n", "unknown key \"labls\": did you mean `labels`?",
         "bad.toml:1:1: "},
        {"unknown label", "[labels]\natribute_1 = \"Brawn\"\n",
         "[labels]: unknown label \"atribute_1\": did you mean `attribute_1`?", "bad.toml:2:1: "},
        {"unknown table", "[tables.damge]\nrows = [\"x\"]\n",
         "unknown table \"damge\": did you mean `damage`?", "bad.toml:1:"},
        {"unknown table key", "[tables.food]\ntitle = \"F\"\nrow = [\"x\"]\n",
         "[tables.food]: unknown key \"row\": did you mean `rows`?", "bad.toml:3:1: "},
        {"unknown row key", "[tables.food]\nrows = [{ title = \"F\", txt = \"x\" }]\n",
         "[tables.food] row 1: unknown key \"txt\": did you mean `text`?", "bad.toml:2:"},
        {"unknown fixed text", "[texts]\n\"Majr\" = \"Strong\"\n",
         "[texts]: \"Majr\" is no text the generators write: did you mean `Major`?",
         "bad.toml:2:1: "},
        {"empty text", "[texts]\n\"None\" = \"\"\n", "the text is empty", "bad.toml:2:"},
        {"label of a wrong type", "[labels]\nspeed = 3\n",
         "must be a string in quotes, not an integer", "bad.toml:2:9: "},
        {"labels not a table", "labels = \"x\"\n",
         "[labels]: is a string; it must be a table: a [header] line with key = value lines below "
         "it",
         "bad.toml:1:"},
        {"rows not an array", "[tables.food]\nrows = \"x\"\n",
         "[tables.food] rows: is a string; it must be an array: rows = [\"...\", \"...\"]",
         "bad.toml:2:"},
        {"row of a wrong type", "[tables.food]\ntitle = \"F\"\nrows = [\"a\", 2]\n",
         "[tables.food] row 2: must be a string or", "bad.toml:3:"},
        {"no rows", "[tables.food]\ntitle = \"F\"\n", "[tables.food]: has no rows", "bad.toml:1:"},
        {"empty rows", "[tables.food]\nrows = []\n", "has no rows: give at least one",
         "bad.toml:2:"},
        {"damage rows without titles",
         "[tables.damage]\nrows = [{ title = \"A\", text = \"a\" }, \"b\", \"c\"]\n",
         "[tables.damage] row 2: has no title, nor have 1 more row; the built-in rows of this "
         "table each have a title of their own",
         "bad.toml:2:"},
        {"title of 16 bytes",
         "[tables.food]\nrows = [{ title = \"" + Repeat('t', 16) + "\", text = \"x\" }]\n",
         "row 1: the title is 16 bytes long; the limit is 15: shorten it", "bad.toml:2:"},
        {"text of 256 bytes",
         "[tables.food]\ntitle = \"F\"\nrows = [\"" + Repeat('x', 256) + "\"]\n",
         "row 1: the text is 256 bytes long; the limit is 255: shorten it", "bad.toml:3:"},
        {"weight of 0", "[tables.food]\nrows = [{ text = \"a\", weight = 0 }]\n",
         "row 1: the weight must be a whole number from 1 to 1000000, not 0", "bad.toml:2:"},
        {"weight of a die's row",
         "[tables.food]\ndie = \"d2\"\nrows = [{ text = \"a\", weight = 2 }]\n",
         "row 1: a row of a table with a die gives range = [LOW, HIGH], not a weight",
         "bad.toml:3:"},
        {"range without a die", "[tables.food]\nrows = [{ text = \"a\", range = [1, 2] }]\n",
         "row 1: a range needs its table's die", "bad.toml:2:"},
        {"die of 1001", "[tables.food]\ndie = \"d1001\"\nrows = [\"a\"]\n",
         "[tables.food]: the die must be a string \"dN\", N from 1 to 1000", "bad.toml:2:"},
        {"row of a die without a range",
         "[tables.food]\ndie = \"d6\"\nrows = [{ text = \"a\", range = [1, 6] }, \"b\"]\n",
         "row 2: has no range: each row of a d6 table gives the faces it covers", "bad.toml:3:"},
        {"range past the die",
         "[tables.food]\ndie = \"d6\"\nrows = [{ text = \"a\", range = [1, 7] }]\n",
         "row 1: the range must be [LOW, HIGH], two faces of the d6 from 1 to 6", "bad.toml:3:"},
        {"label of 33 bytes", "[labels]\nspeed = \"" + Repeat('s', 33) + "\"\n",
         "the label is 33 bytes long; the limit is 32: shorten it", "bad.toml:2:"},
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
         "all five differ, so it needs at least 5: add 1 more",
         "bad.toml:3:"},
        {"five master powers", TableOf("psionics_3", 5),
         "has 5 different texts; the master psionicist draws six master powers", "bad.toml:3:"},
        {"one cybernetic", TableOf("cybernetics", 1), "has 1 different text; the cyborg",
         "bad.toml:3:"},
        {"1001 rows", TableOf("food", 1001), "has 1001 rows; a table holds at most 1000",
         "bad.toml:3:"},
        {"names without first names", "[names]\nepithets = [\"the Grey\"]\n",
         "[names]: has no first = [...]", "bad.toml:1:"},
        {"names of an unknown key", "[names]\nfirst = [\"A\"]\nlast = [\"B\"]\n",
         "[names]: unknown key \"last\"", "bad.toml:3:1: "},
        {"no first names", "[names]\nfirst = []\n", "[names] first: has 0 names; a list holds 1",
         "bad.toml:2:"},
        {"a first name not a string", "[names]\nfirst = [\"A\", 3]\n",
         "[names] first 2: the name must be a string in quotes, not an integer", "bad.toml:2:"},
        {"a first name of 25 bytes", "[names]\nfirst = [\"" + Repeat('n', 25) + "\"]\n",
         "[names] first 1: the name is 25 bytes long; the limit is 24", "bad.toml:2:"},
        {"an epithet of 33 bytes",
         "[names]\nfirst = [\"A\"]\nepithets = [\"" + Repeat('e', 33) + "\"]\n",
         "[names] epithets 1: the name is 33 bytes long; the limit is 32", "bad.toml:3:"},
        {"an empty epithet", "[names]\nfirst = [\"A\"]\nepithets = [\"\"]\n",
         "[names] epithets 1: the name is empty", "bad.toml:3:"},
        {"a control in a name", "[names]\nfirst = [\"A\\u001b\"]\n",
         "[names] first 1: the name holds the control character U+001B", "bad.toml:2:"},
        {"names not a table", "names = [\"A\"]\n", "[names]: is an array; it must be a table",
         "bad.toml:1:"},
    };
}

TEST(RulesLoad, EveryBadFileGivesItsErrorWithFileLineAndColumnAndNoRules) {
    for (const BadFile& bad : BadFiles()) {
        // The loop gives the same checks for each case, so without the trace a failure would not
        // tell which file it was.
        SCOPED_TRACE(bad.what);
        const Loaded loaded = LoadRules(bad.contents, "bad.toml");
        EXPECT_FALSE(loaded.ok);
        // Must be an assertion, since the lines below read errors[0]. It ends the whole test, so
        // the cases after a failing one are not run.
        ASSERT_FALSE(loaded.errors.empty());
        // The message may hold the expected part anywhere, but the position must be its very
        // start: rfind with 0 matches at offset 0 or not at all. Where a case ends its position
        // after the line number, the column is left open.
        EXPECT_NE(loaded.errors[0].find(bad.error), std::string::npos) << loaded.errors[0];
        EXPECT_EQ(loaded.errors[0].rfind(bad.at, 0), 0u) << loaded.errors[0];
        // A refused file leaves no partial rules. For example, the file with the rows "a" and 2
        // has one good row, yet no table comes back.
        EXPECT_TRUE(loaded.rules.labels.empty() && loaded.rules.tables.empty() &&
                    loaded.rules.names.first.empty());
    }
}

// [names] gives its lists as written, and only a file that gives names has them in its digest.
TEST(RulesLoad, NamesComeAsGivenAndJoinTheDigestOnlyWhenGiven) {
    const std::string labels = "[labels]\nspeed = \"Swiftness\"\n";
    const Loaded plain = LoadRules(labels, "a.toml");
    // Here the escape has a single backslash, so the C++ compiler puts the accented letter itself
    // into the file. It must come back unchanged.
    const Loaded named = LoadRules(
        labels + "[names]\nfirst = [\"\u00c9mile\", \"Ro\"]\nepithets = [\"of Ash\"]\n", "b.toml");
    const Loaded first_only =
        LoadRules(labels + "[names]\nfirst = [\"\u00c9mile\", \"Ro\"]\n", "c.toml");
    ASSERT_TRUE(plain.ok && named.ok && first_only.ok);
    EXPECT_EQ(named.rules.names.first, (std::vector<std::string>{"\u00c9mile", "Ro"}));
    EXPECT_EQ(named.rules.names.epithets, std::vector<std::string>{"of Ash"});
    EXPECT_TRUE(first_only.rules.names.epithets.empty());
    // Only a comment was added, and comments do not count. The digest of a file without names must
    // stay as it was, while the two checks below show that names, and epithets beside the same
    // first names, each change it.
    EXPECT_EQ(plain.rules.digest, LoadRules(labels + "# names later\n", "d.toml").rules.digest);
    EXPECT_NE(plain.rules.digest, named.rules.digest);
    EXPECT_NE(named.rules.digest, first_only.rules.digest);
}

// The file has 31 errors: 30 unknown labels and one table with too few rows. Twenty are shown and
// one closing line counts the other 11, which makes kMaxErrors + 1 entries.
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

// Far more errors than are kept, in a file whose keys the TOML library hands over in another
// order than the file's (it sorts them): the ones shown are still the file's first.
TEST(RulesLoad, TheErrorsShownAreTheFilesFirstWhateverTheOrderOfItsKeys) {
    constexpr int kLabels = 5000;  // more than the loader keeps before it sorts
    std::string contents = "[labels]\n";
    for (int i = 0; i < kLabels; ++i)
        contents += "wrong_" + std::to_string(99999 - i) + " = \"x\"\n";  // keys descending
    const Loaded loaded = LoadRules(contents, "many.toml");
    ASSERT_EQ(loaded.errors.size(), host::rules::kMaxErrors + 1);
    // Error i must be at line i + 2: one for the header line and one because lines count from 1.
    // The closing line then counts 5000 - 20 = 4980 errors.
    for (std::size_t i = 0; i < host::rules::kMaxErrors; ++i) {
        EXPECT_EQ(loaded.errors[i].rfind("many.toml:" + std::to_string(i + 2) + ":1: ", 0), 0u)
            << loaded.errors[i];
    }
    EXPECT_EQ(loaded.errors.back(),
              "many.toml: " + std::to_string(kLabels - 20) + " more errors not shown");
}

// The key is in quotes, so its escape is legal TOML and becomes a real ESC character. The message
// shows a question mark in its place and keeps the printable rest of the key.
TEST(RulesLoad, KeysAndParserTextInMessagesCannotCarryControls) {
    const Loaded loaded = LoadRules("\"a\\u001b[31m\" = 1\n", "k.toml");
    ASSERT_EQ(loaded.errors.size(), 1u);
    EXPECT_EQ(loaded.errors[0],
              "k.toml:1:1: unknown key \"a?[31m\"; a rules file has [labels], [names], [texts], "
              "[tables.NAME] and [details.NAME]");
}

// A row a slip away from a tested text is a notice; a table that has nothing like the tested
// texts is the file's own choice and gives none.
// A text a generator tests that no row holds is one notice that says what stops and how to keep
// it; a row a slip away from it is named instead; a row that keeps it and shows other words gives
// none, and keeps its text in the record.
TEST(RulesLoad, ATestedTextNoRowHoldsIsOneNoticeSayingWhatStops) {
    // The rows read "row 0", "row 1" and so on, which are like none of the tested texts. So each
    // tested text gives its own notice, four for damage and three for bionic_limbs, and the load
    // still succeeds.
    const Loaded own = LoadRules(TableOf("damage", 3) + TableOf("bionic_limbs", 2), "n.toml");
    ASSERT_TRUE(own.ok) << own.errors[0];
    EXPECT_EQ(own.notices.size(), 4u + 3u) << "each tested text of the two tables";

    // The second row has the right meaning but other words, and a meaning cannot be matched. The
    // notice therefore points at the opening bracket of the rows, column 8, and not at a row.
    const Loaded renamed = LoadRules(
        "[tables.abilities]\ntitle = \"A\"\nrows = [\"Keen Smell\", \"Hears a pin drop\"]\n",
        "r.toml");
    ASSERT_TRUE(renamed.ok) << renamed.errors[0];
    ASSERT_EQ(renamed.notices.size(), 1u);
    EXPECT_EQ(renamed.notices[0],
              "r.toml:3:8: no row of [tables.abilities] reads \"Great Hearing\": no ability adds "
              "1 to the predator's first bonus; keep the text and add shown = \"...\" to show "
              "your own words");
    // `text` keeps the words the generators compare, and `shown` holds what a reader sees, so the
    // row satisfies the test and is still reworded. The digest check below shows that `shown`
    // counts, as the texts of the two files are equal.
    const Loaded shown = LoadRules(
        "[tables.abilities]\ntitle = \"A\"\nrows = [\"Keen Smell\", { text = \"Great Hearing\", "
        "shown = \"Hears a pin drop\" }]\n",
        "s.toml");
    ASSERT_TRUE(shown.ok) << shown.errors[0];
    EXPECT_TRUE(shown.notices.empty()) << shown.notices[0];
    EXPECT_EQ(shown.rules.tables[0].rows[1].text, "Great Hearing");
    EXPECT_EQ(shown.rules.tables[0].rows[1].shown, "Hears a pin drop");
    EXPECT_NE(shown.rules.digest, LoadRules("[tables.abilities]\ntitle = \"A\"\nrows = [\"Keen "
                                            "Smell\", \"Great Hearing\"]\n",
                                            "p.toml")
                                      .rules.digest);

    // "great hearing" differs in its capitals alone, so the notice names that row, at column 23
    // where its string starts. Among the limbs the first row gives no notice, "Hand and Arm 50MDC"
    // is a near miss, and "Leg" is too far from the tested text to be named. That makes one notice
    // for abilities and two for limbs.
    const Loaded near = LoadRules(
        "[tables.abilities]\ntitle = \"A\"\nrows = [\"Keen Smell\", \"great hearing\"]\n"
        "[tables.bionic_limbs]\ntitle = \"L\"\nrows = [\"Hand- 10MDC\", \"Hand and Arm 50MDC\","
        " \"Leg\"]\n",
        "n.toml");
    ASSERT_TRUE(near.ok) << near.errors[0];
    ASSERT_EQ(near.notices.size(), 3u);
    EXPECT_EQ(near.notices[0],
              "n.toml:3:23: [tables.abilities] row 2: the text \"great hearing\" is not \"Great "
              "Hearing\", which the generators test letter for letter: spell it so if you mean "
              "it (or keep it and add shown = \"...\"); as it stands, no ability adds 1 to the "
              "predator's first bonus");
    EXPECT_NE(near.notices[1].find("no row of [tables.bionic_limbs] reads \"Leg and Foot- 85MDC\""),
              std::string::npos)
        << near.notices[1];
    EXPECT_NE(near.notices[2].find("row 2: the text \"Hand and Arm 50MDC\" is not"),
              std::string::npos);
}

// Weights so uneven that a set which must differ would often reach the draw bound: a notice;
// a set that differs at most draws (even a 1-in-100 row in a pair) gives none.
TEST(RulesLoad, WeightsThatWouldExhaustADrawAgainLoopAreANotice) {
    // The weights sum to 505 over six rows. Six different powers need every row once, which a set
    // of six independent draws gives with a chance of 720 * 500 / 505^6, about 2 in 100 billion. A
    // thousand sets hardly change that, hence the 100.0% in the notice.
    const std::string rows =
        "rows = [{ text = \"a\", weight = 500 }, \"b\", \"c\", \"d\", \"e\", \"f\"]\n";
    const Loaded uneven = LoadRules("[tables.psionics_0]\ntitle = \"P\"\n" + rows, "u.toml");
    ASSERT_TRUE(uneven.ok);
    ASSERT_EQ(uneven.notices.size(), 1u);
    EXPECT_EQ(uneven.notices[0],
              "u.toml:3:8: [tables.psionics_0]: the master psionicist draws six powers of a "
              "category until all six differ; with these weights all 1000 draws fail in 100.0% "
              "of rolls, and the last stands though it repeats: make the weights more even");
    // The same rows under magic need only five of the six to differ, but at least four of those
    // must be rows of weight 1, so the notice still comes. The food table's range of 99 faces
    // against 1 adds none.
    const Loaded fine = LoadRules("[tables.magic]\ntitle = \"M\"\n" + rows +
                                      "[tables.food]\ndie = \"d100\"\nrows = [{ title = \"A\", "
                                      "text = \"a\", range = [1, 99] },"
                                      " { title = \"B\", text = \"b\", range = [100, 100] }]\n",
                                  "f.toml");
    ASSERT_TRUE(fine.ok) << fine.errors.at(0);
    EXPECT_EQ(fine.notices.size(), 1u) << "magic's five of six with one of weight 500";
    // Two sets that are uneven but still come out. For psionics_0, six different rows of seven
    // with weights 2 and six 1s come up in about 3.6% of sets. For damage, a pair of different
    // rows has a chance of 2 * 0.99 * 0.01 = 1.98%, so a thousand failures in a row happen about
    // twice in a billion rolls.
    const Loaded even = LoadRules(
        "[tables.psionics_0]\ntitle = \"P\"\nrows = [{ text = \"a\", weight = 2 }, \"b\", \"c\", "
        "\"d\","
        " \"e\", \"f\", \"g\"]\n[tables.damage]\ndie = \"d100\"\nrows = [{ title = \"A\", text = "
        "\"a\","
        " range = [1, 99] }, { title = \"B\", text = \"b\", range = [100, 100] }]\n",
        "e.toml");
    ASSERT_TRUE(even.ok) << even.errors.at(0);
    // The damage rows hold none of that table's tested texts, so the list need not be empty. The
    // check looks for the wording of the draw notice instead.
    for (const std::string& notice : even.notices)  // the damage table's tested texts aside
        EXPECT_EQ(notice.find("draws fail"), std::string::npos) << notice;
}

// One message a cause: a bad table title is one error, not one for each row that would take
// it; a table without a title takes its built-in one; every break of a die's cover is one
// error at its row.
TEST(RulesLoad, OneMessageForEachCause) {
    const Loaded long_title = LoadRules(TableOf("food", 100, std::string(16, 't')), "t.toml");
    ASSERT_EQ(long_title.errors.size(), 1u);
    EXPECT_EQ(long_title.errors[0],
              "t.toml:2:9: [tables.food]: the title is 16 bytes long; the limit is 15: shorten it");

    // None of the three rows has a range. The error stands at the first of them and counts the
    // other two, so the later rows give no message of their own.
    const Loaded unranged =
        LoadRules("[tables.food]\ndie = \"d6\"\nrows = [\"a\", \"b\", \"c\"]\n", "r.toml");
    ASSERT_EQ(unranged.errors.size(), 1u);
    EXPECT_EQ(unranged.errors[0],
              "r.toml:3:9: [tables.food] row 1: has no range, nor have 2 more rows: each row of a "
              "d6 table gives the faces it covers, { text = \"...\", range = [LOW, HIGH] }");

    // The built-in title fills in here because the food rows can share one. The damage table has a
    // title for each row, so there a missing title is an error, as in the case among the bad
    // files.
    const Loaded untitled = LoadRules("[tables.food]\nrows = [\"a\"]\n", "u.toml");
    ASSERT_TRUE(untitled.ok);
    EXPECT_EQ(untitled.rules.tables.at(0).rows.at(0).title, "Food");

    const Loaded breaks = LoadRules(
        "[tables.food]\ndie = \"d20\"\nrows = [\n"
        "  { text = \"a\", range = [3, 8] },\n"    // faces 1 to 2 on no row
        "  { text = \"b\", range = [8, 10] },\n"   // overlaps row 1
        "  { text = \"c\", range = [12, 15] },\n"  // face 11 on no row
        "]\n",                                     // faces 16 to 20 on no row
        "d.toml");
    EXPECT_EQ(breaks.errors,
              (std::vector<std::string>{
                  "d.toml:4:3: [tables.food] row 1: faces 1 to 2 of the d20 are on no row: let a "
                  "row's range cover them",
                  "d.toml:5:3: [tables.food] row 2: its range [8, 10] overlaps row 1's [3, 8]: "
                  "each face of the d20 is on one row only",
                  "d.toml:6:3: [tables.food] row 3: face 11 of the d20 is on no row: let a row's "
                  "range cover it",
                  "d.toml:6:3: [tables.food] row 3: faces 16 to 20 of the d20 are on no row: let a "
                  "row's range cover them"}));
}

TEST(RulesLoad, WeightsDiceAndTextsAsTheFileGivesThem) {
    const Loaded loaded = LoadRules(
        "[texts]\n\"Major\" = \"Strong\"\n\"Demonic TW-Cyborg\" = \"Ash-Forged\"\n"
        "[tables.food]\nrows = [\"a\", { text = \"b\", weight = 3 }]\n"
        "[tables.weakness]\ndie = \"D6\"\ntitle = \"W\"\n"
        "rows = [{ text = \"c\", range = [2, 6] }, { title = \"X\", text = \"d\", range = [1, 1] "
        "}]\n"
        "[tables.orientation]\ntitle = \"O\"\nrows = [{ text = \"e\", weight = 1 }, \"f\"]\n",
        "w.toml");
    ASSERT_TRUE(loaded.ok) << loaded.errors.at(0);
    using host::rules::Label;
    using host::rules::Row;
    // The entries are compared in the order the loader gives them, which is not the file's: there
    // "Major" comes first.
    EXPECT_EQ(loaded.rules.texts,
              (std::vector<Label>{{"Demonic TW-Cyborg", "Ash-Forged"}, {"Major", "Strong"}}));
    // The file has weakness before orientation, but orientation comes back at index 1. The checks
    // below rely on that order.
    ASSERT_EQ(loaded.rules.tables.size(), 3u);
    const auto& food = loaded.rules.tables[0];
    EXPECT_TRUE(food.weighted);
    // After title and text, a row holds its weight and the low and high face of its range. A plain
    // row has weight 1, and both faces are 0 in a table without a die.
    EXPECT_EQ(food.rows, (std::vector<Row>{{"Food", "a", 1, 0, 0}, {"Food", "b", 3, 0, 0}}));
    const auto& orientation = loaded.rules.tables[1];
    EXPECT_FALSE(orientation.weighted) << "weights of 1 deal as plain rows do";
    const auto& weakness = loaded.rules.tables[2];
    EXPECT_TRUE(weakness.weighted);
    EXPECT_EQ(weakness.die, 6u);
    // With a die, the weight is the number of faces a row covers: [2, 6] gives 5 and [1, 1] gives
    // 1, together the 6 of the die. The die may be written with a capital D.
    EXPECT_EQ(weakness.rows, (std::vector<Row>{{"W", "c", 5, 2, 6}, {"X", "d", 1, 1, 1}}));

    // A table of plain rows has the digest it had before weights; a weight changes it.
    const Loaded plain =
        LoadRules("[tables.food]\ntitle = \"T\"\nrows = [\"a\", \"b\"]\n", "p.toml");
    const Loaded ones = LoadRules(
        "[tables.food]\ntitle = \"T\"\nrows = [\"a\", { text = \"b\", weight = 1 }]\n", "o.toml");
    const Loaded heavier = LoadRules(
        "[tables.food]\ntitle = \"T\"\nrows = [\"a\", { text = \"b\", weight = 2 }]\n", "h.toml");
    EXPECT_EQ(ones.rules.digest, plain.rules.digest);
    EXPECT_NE(heavier.rules.digest, plain.rules.digest);
}

// No parser's own wording reaches the user: each syntax error is in plain words.
TEST(RulesLoad, SyntaxErrorsInPlainWords) {
    // One kind of syntax slip each, such as a number with leading zeros, a date with month 13 or a
    // table header given twice. In the one with \x01, the blank after the escape matters: a hex
    // escape takes in every hex digit that follows, and the c of "comment" is one.
    const char* broken[] = {
        "[labels]\nspeed = \"a\\q\"\n",
        "[tables.food]\nrows = [\"a\" \"b\"]\n",
        "[tables.food]\nrows = [,]\n",
        "[tables.food]\nrows = [{ text = \"a\" \"b\" }]\n",
        "[labels] x\n",
        "= 1\n",
        "[labels]\nspeed = 0012\n",
        "[labels]\nspeed = 1979-13-01\n",
        "[tables.food]\nrows = [\n",
        "[labels]\nspeed = 'a\n",
        "[labels]\n[labels]\n",
        "[tables]\nfood = {}\nfood.rows = []\n",
        "# a \x01 comment\n",
        "[]\n",
    };
    for (const char* file : broken) {
        SCOPED_TRACE(file);
        const Loaded loaded = LoadRules(file, "s.toml");
        // A file that cannot be parsed gives one error, with no further messages about its
        // contents.
        ASSERT_EQ(loaded.errors.size(), 1u);
        const std::string& error = loaded.errors[0];
        // Words typical of the parser's own messages. A new wording of the loader must avoid them
        // too, or this check fails.
        for (const char* parser_word : {"parsing", "prohibited", "saw", "expected", "encountered"})
            EXPECT_EQ(error.find(parser_word), std::string::npos) << error;
        // This phrase is what the loader says when it has no plain wording for a parser message.
        // Finding it here means that one of these slips has fallen through to that general text.
        EXPECT_EQ(error.find("this is not TOML as a rules file is written"), std::string::npos)
            << "a known parser message: " << error;
    }
}

TEST(RulesDigest, FollowsTheLabelsAndRowsNotTheLayout) {
    // Both files give the same label and rows. The second differs in a comment, the order of its
    // tables, the blanks, the kind of quotes, and in writing the title on each row where the first
    // gives it once for the table.
    const std::string a = "[labels]\nspeed = \"Pace\"\n" + TableOf("food", 2);
    const std::string same =
        "# a comment\n[tables.food]\nrows = [ { title = \"T\", text = \"row 0\" },"
        " { title = \"T\", text = \"row 1\" } ]\n[labels]\nspeed = 'Pace'\n";
    const Loaded first = LoadRules(a, "a.toml");
    const Loaded second = LoadRules(same, "b.toml");
    ASSERT_TRUE(first.ok && second.ok);
    EXPECT_EQ(first.rules.digest.size(), 12u);
    EXPECT_EQ(first.rules.digest, second.rules.digest);
    // One change at a time against the first file: another label text, no label at all, a third
    // row, and another title. Each must give another digest.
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
    // The second case is exactly at its limit, counted in bytes and not in characters: 2 + 4 + 1 +
    // 3 + 1 + 4 = 15. The refused byte sequences are a cut-off character, an overlong form, a
    // surrogate, a code point above U+10FFFF and a lone continuation byte. The last two cases are
    // the two sides of a border: U+009F is still a control character and U+00A0 is not.
    const struct {
        std::string text;
        std::size_t limit;
        // The words that follow the name of the text in a message; empty when there is nothing to
        // object to.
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

// Characters in the blocks where toml++'s blank test has no answer, at the places it asks.
TEST(RulesLoad, NonAsciiWhereTheParserLooksForABlank) {
    // The literal is split before the e because a hex escape goes on for as long as hex digits
    // follow, and e is one. The same split is made below after \xA9. The file is broken in more
    // than one way, so only the file name and line of its first error are checked.
    const Loaded after_key = LoadRules(
        "[\xEF\xBB\x88"
        "e= \".food]\x07",
        "gap.toml");
    EXPECT_FALSE(after_key.ok);
    EXPECT_EQ(after_key.errors.at(0).rfind("gap.toml:1:", 0), 0u) << after_key.errors.at(0);

    // The letter is valid UTF-8, but a key without quotes may not hold it. The error points at
    // column 2, right after the bracket.
    const Loaded header = LoadRules("[\xC3\xA9]\n", "h.toml");
    EXPECT_EQ(header.errors.at(0),
              "h.toml:1:2: a key is a word of letters, digits, _ and -, or a string in quotes");

    // In a string with three quotes, a backslash at the end of a line drops the newline and the
    // blanks after it. The text goes on at the accented letter, the first character that is not
    // blank, and the blank further on is kept.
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

// What a fake Common's tables functions were handed, and what they answer.
std::vector<std::string> g_handed;
// What both fakes return, as the number of faults; 0 means the tables were taken. The fakes are
// passed as plain function pointers and can hold no state of their own, so a test sets this before
// its call.
std::uint32_t g_faults = 0;

// The text is written even when the answer is 0. A caller that took any text for a refusal would
// therefore fail the tests that expect success.
std::uint32_t Answer(char* errors, std::uint32_t size) {
    std::snprintf(errors, size, "table food: one\ntable magic: two\n");
    return g_faults;
}

// Flattens the tables into one list: the table's name, then "title|text" for each of its rows. The
// strings are copied, so the record does not depend on the caller's arrays after the call.
std::uint32_t FakeTake(const CommonTable* tables, std::uint32_t count, char* errors,
                       std::uint32_t size) {
    // Starts afresh on each call, so the record shows the last call alone. Tables spread over
    // several calls would be missing from it.
    g_handed.clear();
    for (std::uint32_t t = 0; t < count; ++t) {
        g_handed.push_back(tables[t].name);
        for (std::uint32_t r = 0; r < tables[t].row_count; ++r)
            g_handed.push_back(std::string(tables[t].rows[r].title) + "|" + tables[t].rows[r].text);
    }
    return Answer(errors, size);
}

std::uint32_t FakeTakeWeighted(const CommonWeightedTable* tables, std::uint32_t count, char* errors,
                               std::uint32_t size) {
    g_handed.clear();
    for (std::uint32_t t = 0; t < count; ++t) {
        // A null `weights` marks a table of plain rows, which may stand in the same call as
        // weighted ones. It must be tested before weights[r] is read below, and the suffix makes
        // the difference visible in the record.
        g_handed.push_back(std::string(tables[t].name) + (tables[t].weights ? " weighted" : ""));
        for (std::uint32_t r = 0; r < tables[t].row_count; ++r) {
            g_handed.push_back(
                std::string(tables[t].rows[r].title) + "|" + tables[t].rows[r].text +
                (tables[t].weights ? "|" + std::to_string(tables[t].weights[r]) : ""));
        }
    }
    return Answer(errors, size);
}

TEST(RulesGive, HandsEveryGivenRowAndSaysWhyWhenRefused) {
    using host::rules::GiveTables;
    using host::rules::TableTakers;
    const Loaded loaded = LoadRules(
        "[tables.food]\ntitle = \"F\"\nrows = [\"a\", \"b\"]\n[tables.damage]\n"
        "rows = [{ title = \"C\", text = \"x\" }, { title = \"D\", text = \"y\" }]\n",
        "g.toml");
    ASSERT_TRUE(loaded.ok);
    g_faults = 0;
    const TableTakers old{FakeTake, nullptr};
    EXPECT_EQ(GiveTables(loaded.rules, old), "");
    // The file has food first, but damage is handed over first, so the order of the call does not
    // follow the file.
    EXPECT_EQ(g_handed, (std::vector<std::string>{"damage", "C|x", "D|y", "food", "F|a", "F|b"}));
    g_faults = 2;
    // The two lines from the fake become one message: the line breaks turn into "; " between the
    // faults, and the last one is dropped.
    EXPECT_EQ(GiveTables(loaded.rules, old),
              "the rules library refused the tables: table food: one; table magic: two");
    // With neither function there is nobody to take the tables, and that must be said instead of
    // passing as success.
    EXPECT_NE(GiveTables(loaded.rules, TableTakers{}).find("takes no tables"), std::string::npos);

    g_handed.clear();
    const Loaded labels_only = LoadRules("[labels]\nppe = \"Embers\"\n", "l.toml");
    // Rules without tables ask nothing of the library, so even takers that are both null are no
    // fault here. The line below makes sure that a taker that is present is not called with an
    // empty list.
    EXPECT_EQ(GiveTables(labels_only.rules, TableTakers{}), "");
    EXPECT_EQ(GiveTables(labels_only.rules, old), "");
    EXPECT_TRUE(g_handed.empty()) << "no tables, no call";
}

TEST(RulesGive, WeightsAndDiceGoToTheWeightedCallAndAnOlderStandInRefusesThem) {
    using host::rules::GiveTables;
    using host::rules::TableTakers;
    const Loaded loaded = LoadRules(
        "[tables.food]\nrows = [\"a\", { text = \"b\", weight = 3 }]\n"
        "[tables.weakness]\ndie = \"d6\"\nrows = [{ text = \"c\", range = [1, 4] },"
        " { text = \"d\", range = [5, 6] }]\n[tables.magic]\ntitle = \"M\"\n"
        "rows = [\"1\", \"2\", \"3\", \"4\", \"5\"]\n",
        "w.toml");
    ASSERT_TRUE(loaded.ok) << loaded.errors.at(0);
    g_faults = 0;
    // One weighted table is enough to send all three through the weighted call together. Magic
    // goes with no weights. Food's plain row "a" gets weight 1 beside the 3 of "b", and the d6
    // ranges [1, 4] and [5, 6] become the weights 4 and 2.
    EXPECT_EQ(GiveTables(loaded.rules, TableTakers{FakeTake, FakeTakeWeighted}), "");
    EXPECT_EQ(g_handed, (std::vector<std::string>{
                            "magic", "M|1", "M|2", "M|3", "M|4", "M|5", "food weighted", "Food|a|1",
                            "Food|b|3", "weakness weighted", "Weakness|c|4", "Weakness|d|2"}));
    g_handed.clear();
    // The plain call has no place for weights, so the rules are refused as a whole. Nothing is
    // handed over, not even magic, which has no weights and could have gone through the plain
    // call.
    EXPECT_NE(GiveTables(loaded.rules, TableTakers{FakeTake, nullptr}).find("older stand-in"),
              std::string::npos);
    EXPECT_TRUE(g_handed.empty());
}

}  // namespace
