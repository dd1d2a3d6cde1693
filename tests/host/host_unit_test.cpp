// The host's own pieces, in process: reading a record that a foreign plug-in or rules library
// filled badly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/number_labels.h"
#include "host/catalog/classes.h"
#include "host/cli/cli.h"
#include "host/cli/options.h"
#include "host/formats/csv.h"
#include "host/formats/markdown_text.h"
#include "host/formats/sheet.h"
#include "host/rules/rules.h"
#include "host/run/character.h"
#include "host/view/view.h"
#include "render.h"
#include "run.h"
#include "vocabulary/labels.h"
#include "vocabulary/monster_classes.h"

namespace {

// Texts without their NUL, control characters and bytes that are not UTF-8 stay inside their
// fields and come out readable.
TEST(HostRecord, ReadsUnterminatedAndOddTextsWithinTheirFields) {
    host::Character character;
    character.kind = host::Kind::predator;
    std::memset(character.record.class_name, 'C', sizeof character.record.class_name);
    auto* node = new SpecNode;
    std::memset(node->data.title, 'T', sizeof node->data.title);
    std::memset(node->data.text, 'x', sizeof node->data.text);
    node->data.text[0] = '\x01';
    node->data.text[1] = '\xff';
    node->next = nullptr;
    character.record.notes = node;

    const std::string line = host_test::RenderCharacter("json", character, {1, 1});
    ASSERT_EQ(line.back(), '\n');
    const nlohmann::json j = nlohmann::json::parse(line);
    EXPECT_EQ(j["class_name"], std::string(256, 'C'));
    ASSERT_EQ(j["notes"].size(), 1u);
    EXPECT_EQ(j["notes"][0]["title"], std::string(16, 'T'));
    EXPECT_EQ(j["notes"][0]["text"],
              "\x01"
              "\xef\xbf\xbd" +
                  std::string(254, 'x'));  // U+FFFD for the stray byte
    EXPECT_NE(line.find("\"text\":\"\\u0001\xef\xbf\xbd"), std::string::npos) << line;

    const std::string sheet = host_test::RenderCharacter("sheet", character, {1, 1});
    std::string name;
    host::AppendName(name, host::BuiltInNames(host::Kind::predator), 1, 1, host::Kind::predator);
    EXPECT_EQ(sheet.rfind(name + ",\n" + std::string(256, 'C') + "\n(seed 1, #1)\n", 0), 0u)
        << sheet;
    EXPECT_NE(sheet.find("  " + std::string(16, 'T') + ":  \xef\xbf\xbd\xef\xbf\xbd" +
                         std::string(254, 'x') + "\n"),
              std::string::npos);
}  // the Character releases the node

// Puts one note in front of the list `next` and returns the new head, so a list is built from its
// last note to its first. strncpy pads a short text with NULs but writes none when the text fills
// the field. The caller hands the head to a Character, which releases the nodes.
SpecNode* Note(const char* title, const char* text, SpecNode* next) {
    auto* node = new SpecNode{};
    std::strncpy(node->data.title, title, sizeof node->data.title);
    std::strncpy(node->data.text, text, sizeof node->data.text);
    node->next = next;
    return node;
}

// A whole sheet: the name in the heading, only the human's fields, its bonuses by name where not
// 0 (its -1 in the predator's cell not shown), the inputs line when an input is set, every note
// of a title under one label (the third "Spell" too), long texts wrapped under their column, a
// dash for an empty text.
TEST(HostSheet, LaysOutAHumanWithGroupedWrappedNotes) {
    host::Character character;
    character.kind = host::Kind::human;
    Record& r = character.record;
    const int attributes[8] = {10, 9, 8, 7, 6, 5, 24, 12};
    std::memcpy(r.attributes, attributes, sizeof attributes);
    r.ppe = 7, r.psionic_points = 0, r.vitality = 11, r.size = 6, r.psionic_threshold = 15;
    r.bonuses[0] = -1, r.extra_bonuses[6] = 5, r.extra_bonuses[8] = 1000;
    r.bonus_input_a = 1000;
    r.notes = Note(
        "Type", "The Varns Creator Simple Human",
        Note("Spell", "One",
             Note("Spell", "Two",
                  Note("Psionics",
                       "a long text of many words that goes on well past the eighty columns of a "
                       "sheet and so wraps",
                       Note("Spell", "Three", Note("Skills", "", nullptr))))));
    const std::string expected =
        "Tobren the Mended, Simple Human (seed 7, #3)\n"
        "============================================\n"
        "\n"
        "Sinew    10    Knack     9    Lore      8    Nerve     7    Bearing   6\n"
        "Grit      5    Fortune  24    Speed    12\n"
        "\n"
        "Ember       7    Focus       0    Vitality   11    Size        6\n"
        "Mind ward  15\n"
        "\n"
        "Bonuses: Fortune bonus +5 \u00B7 Edge +1000\n"
        "Bonus inputs: a 1000, b 0\n"
        "\n"
        "Notes (6)\n"
        "  Type:      The Varns Creator Simple Human\n"
        "  Spell:     One\n"
        "             Two\n"
        "             Three\n"
        "  Psionics:  a long text of many words that goes on well past the eighty columns\n"
        "             of a sheet and so wraps\n"
        "  Skills:    -\n"
        "\n"
        "Details\n"
        "  Appearance:  a scar through one eyebrow\n"
        "  Manner:      interrupts, then apologises, then interrupts again\n"
        "  Motive:      pay off a debt of 9 hundred silver\n"
        "  Occupation:  farmhand\n";
    EXPECT_EQ(host_test::RenderCharacter("sheet", character, {7, 3}), expected);
    // Each sheet after the first is set off by a blank line.
    EXPECT_EQ(host_test::RenderRun("sheet", character, {7, 3}, 2), expected + "\n" + expected);
}

// The groups a person reads: a title's notes together where it first comes, the spells by level
// and the powers by kind where the first of them comes, whatever the list order; the list order
// itself stays as it was. Titles the labels rank otherwise (a rules file's) rank as they say.
TEST(HostView, GroupsNotesByTitleSpellsByLevelAndPowersByKind) {
    using Notes = std::vector<std::pair<const char*, const char*>>;
    static const host::RankedTitle kHouse[] = {{"Low Art", host::NoteKind::spell, 1},
                                               {"High Art", host::NoteKind::spell, 2}};
    struct Case {
        const char* what;
        Notes notes;
        const char* groups;  // "title: text, text; title: text"
        std::span<const host::RankedTitle> ranked = host::BuiltInRankedTitles();
    };
    const Case cases[] = {
        {"titles come back later",
         {{"Type", "T"}, {"Magic", "a"}, {"Food", "f"}, {"Magic", "b"}},
         "Type: T; Magic: a, b; Food: f"},
        {"spells by level, at the first spell",
         {{"Type", "T"},
          {"Magic", "m"},
          {"Spell Level 3", "c"},
          {"Spell Level 1", "a"},
          {"Note", "n"},
          {"Spell Level 4", "d"},
          {"Spell Level 3", "e"},
          {"Spell Level 2", "b"}},
         "Type: T; Magic: m; Spell Level 1: a; Spell Level 2: b; Spell Level 3: c, e; "
         "Spell Level 4: d; Note: n"},
        {"powers by kind, apart from the spells",
         {{"Psionic Master", "x"},
          {"Spell Level 2", "s"},
          {"Psionic Body", "b"},
          {"Psionic Mind", "m"},
          {"Spell Level 1", "r"}},
         "Psionic Mind: m; Psionic Body: b; Psionic Master: x; Spell Level 1: r; "
         "Spell Level 2: s"},
        {"a rules file's titles",
         {{"High Art", "h"}, {"Spell Level 1", "s"}, {"Low Art", "l"}},
         "Low Art: l; High Art: h; Spell Level 1: s",
         kHouse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::Character character;
        character.kind = host::Kind::monster;
        SpecNode* next = nullptr;
        for (auto note = c.notes.rbegin(); note != c.notes.rend(); ++note)
            next = Note(note->first, note->second, next);
        character.record.notes = next;
        host::Labels labels = host::rules::StandInLabels();
        labels.ranked = c.ranked;
        host::CharacterView view(labels);
        view.Show(character.record, character.kind, {1, 1});
        std::string shown;
        for (const host::NoteGroup& group : view.Groups(host::TextForm::readable)) {
            shown += (shown.empty() ? "" : "; ") + std::string(group.title) + ":";
            for (std::size_t i = 0; i < group.notes.size(); ++i)
                shown += (i == 0 ? " " : ", ") + std::string(group.notes[i].text);
        }
        EXPECT_EQ(shown, c.groups);
        const std::span<const host::Note> listed = view.Notes(host::TextForm::utf8);
        ASSERT_EQ(listed.size(), c.notes.size());
        for (std::size_t i = 0; i < listed.size(); ++i)
            EXPECT_EQ(listed[i].text, c.notes[i].second);
    }
}

// What the stand-in's labels export gives: the vocabulary's rows.
CommonLabels StandInExport() {
    static constexpr auto rows = CommonLabelsOf(vocabulary::kNumberLabels);
    return {rows.data(), static_cast<std::uint32_t>(rows.size())};
}

// The stand-in's labels export names every label key once, each with a line that explains it,
// within a label's bytes once made; its derived labels follow the labels they name, and the
// cells it says it writes are its AttributeBonuses' blocks (bonus_3 on) for every kind. The
// neutral labels name every number by its place and show every cell.
TEST(HostLabels, TheStandInNamesItsNumbersInWordsOfItsOwn) {
    const CommonLabels common = StandInExport();
    std::set<std::string_view> keys;
    for (std::uint32_t i = 0; i < common.count; ++i) {
        EXPECT_TRUE(keys.insert(common.labels[i].key).second) << common.labels[i].key;
        EXPECT_LT(host::LabelIndex(common.labels[i].key), host::kLabelCount);
        EXPECT_GT(std::strlen(common.labels[i].description), 0u) << common.labels[i].key;
    }
    EXPECT_EQ(keys.size(), host::kLabelCount);
    const host::Labels labels = host::LabelsFrom(common);
    for (const host::FieldSpec& field : host::AllFields()) {
        EXPECT_LE(labels.field[field.id].size(), 32u) << field.column;
        EXPECT_EQ(labels.field[field.id].find('{'), std::string_view::npos) << field.column;
        const bool library = field.group == host::FieldGroup::extra_bonuses ||
                             (field.group == host::FieldGroup::bonuses && field.id >= 18);
        EXPECT_EQ(labels.library_writes[field.id], library ? field.kinds : 0u) << field.column;
        EXPECT_EQ(host::NeutralLabels().library_writes[field.id], field.kinds);
    }
    EXPECT_NE(labels.field[0], "Attribute 1");
    EXPECT_EQ(host::NeutralLabels().field[16], "Bonus 1");
    EXPECT_EQ(host::NeutralLabels().field[30], "Extra bonus 9");

    // Renaming attribute_1 renames every label built on it, and nothing else.
    host::Labels renamed = labels;
    renamed.pattern[0] = "Might";
    host::ResolvePatterns(renamed);
    for (const host::FieldSpec& field : host::AllFields()) {
        const bool built_on =
            labels.pattern[field.id].find("{attribute_1}") != std::string_view::npos;
        const bool reads_might = renamed.field[field.id].find("Might") != std::string_view::npos;
        EXPECT_EQ(reads_might, field.id == 0 || built_on) << field.column;
        EXPECT_EQ(renamed.field[field.id].find(labels.field[0]), std::string_view::npos)
            << field.column;
    }
}

// Patterns: known keys are filled, in any order of naming; doubled braces are braces; a name
// that is no key, or a loop, stays as it is and is said.
TEST(HostLabels, PatternsFillKnownKeysAndKeepTheRest) {
    host::Labels labels = host::NeutralLabels();
    const auto at = [](std::string_view key) { return host::LabelIndex(key); };
    labels.pattern[at("bonus_3")] = "{extra_bonus_1} too";
    labels.pattern[at("extra_bonus_1")] = "{attribute_1} bonus";
    labels.pattern[at("attribute_1")] = "Might";
    labels.pattern[at("bonus_4")] = "{{str}} {str}";
    labels.pattern[at("bonus_5")] = "{bonus_5}";
    std::vector<std::string> faults;
    host::ResolvePatterns(labels, &faults);
    EXPECT_EQ(labels.field[at("bonus_3")], "Might bonus too");
    EXPECT_EQ(labels.field[at("bonus_4")], "{str} {str}");
    EXPECT_EQ(labels.field[at("bonus_5")], "{bonus_5}");
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0].rfind("bonus_4: {str}", 0), 0u) << faults[0];
    EXPECT_EQ(faults[1].rfind("bonus_5: {bonus_5}", 0), 0u) << faults[1];
}

// Which cells a character shows: what its generator writes (bonus_1 and bonus_2 the predator's
// and its class's alone), what its library writes, or with --all-fields its kind's every one.
TEST(HostLabels, ACharacterShowsTheCellsItsCallWrites) {
    const host::Labels labels = host::LabelsFrom(StandInExport());
    const host::FieldSpec& bonus_1 = *host::FindField("bonus_1");
    const host::FieldSpec& bonus_3 = *host::FindField("bonus_3");
    const host::FieldSpec& vitality = *host::FindField("vitality");
    using host::Kind;
    EXPECT_FALSE(host::ShowsField(labels, Kind::human, "", bonus_1));
    EXPECT_TRUE(host::ShowsField(labels, Kind::predator, "", bonus_1));
    EXPECT_TRUE(host::ShowsField(labels, Kind::monster, vocabulary::kPredatorTitle, bonus_1));
    EXPECT_FALSE(host::ShowsField(labels, Kind::monster, "Demonic TW-Cyborg", bonus_1));
    EXPECT_TRUE(host::ShowsField(labels, Kind::human, "", bonus_3));
    EXPECT_FALSE(host::ShowsField(labels, Kind::monster, "", vitality));
    EXPECT_TRUE(host::ShowsField(host::NeutralLabels(), Kind::human, "", bonus_1));
    host::Labels all = labels;
    all.all_fields = true;
    EXPECT_TRUE(host::ShowsField(all, Kind::human, "", bonus_1));
    EXPECT_FALSE(host::ShowsField(all, Kind::monster, "", vitality));
}

// A name follows from the seed and the index alone: the same for every kind and every run of
// the seed, different along the stream, and from every part of the table.
TEST(HostNames, FollowFromSeedAndIndexAlone) {
    const auto name = [](std::uint32_t seed, long long index) {
        std::string out;
        host::AppendName(out, host::BuiltInNames(), seed, index);
        return out;
    };
    EXPECT_EQ(name(7, 3), name(7, 3));
    std::set<std::string> names;
    std::set<std::size_t> firsts, epithets;
    // The seed is fixed, so the 2000 picks are the same in every run and the test can't fail by
    // chance. A much larger table might need more picks before every entry has come up. The bound
    // of 1000 leaves room for names that repeat.
    for (long long index = 1; index <= 2000; ++index) {
        names.insert(name(7, index));
        // PickName takes only the sizes of the two lists and gives positions in them, so coverage
        // is checked without taking names apart.
        const host::NamePick pick = host::PickName(7, index, host::BuiltInNames().first.size(),
                                                   host::BuiltInNames().epithets.size());
        firsts.insert(pick.first);
        epithets.insert(pick.epithet);
    }
    EXPECT_GT(names.size(), 1000u);
    EXPECT_EQ(firsts.size(), host::BuiltInNames().first.size());
    EXPECT_EQ(epithets.size(), host::BuiltInNames().epithets.size());
    EXPECT_NE(name(7, 1), name(8, 1));
    // A table without epithets gives first names alone.
    const std::string_view only[] = {"Solo"};
    std::string alone;
    // With no epithets there is nothing to pick from, and neither " the" nor a trailing space may
    // be left behind.
    host::AppendName(alone, host::NameTable{only, {}}, 7, 1);
    EXPECT_EQ(alone, "Solo");
}

TEST(HostSheet, WrapsWordsAndGivesALongWordALineOfItsOwn) {
    struct Case {
        const char* text;
        std::size_t width;
        const char* expected;
    };
    // Runs of spaces count as one and those at the ends vanish. A word wider than the line is kept
    // whole, and the next word starts a new line. The last text has seven columns in eleven bytes:
    // with the prefix it fills the width of 9 exactly, but counted in bytes it would break.
    const Case cases[] = {
        {"", 10, ">\n"},  // no trailing space
        {"one two three", 10, "> one two\n  three\n"},
        {"  spaced   out  ", 20, "> spaced out\n"},
        {"abcdefghijklmnop x", 10, "> abcdefghijklmnop\n  x\n"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 ab", 9,
         "> \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 ab\n"},  // columns, not bytes
    };
    for (const Case& c : cases) {
        std::string out;
        host::WrapText(out, c.text, "> ", "  ", c.width);
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(HostClasses, PicksATitleByNameWordOrUniqueStart) {
    struct Case {
        const char* name;
        host::ClassMatch::Result match;
        std::vector<std::string_view> titles;
    };
    using enum host::ClassMatch::Result;
    // A whole title or a whole word goes before the start of a word, whatever the case: "demon" is
    // a word of the Mystic's title, so "Demonic" doesn't make it ambiguous. Several words match
    // only as the full title, which is why "Monstrous Master" is unknown. An empty name is unknown
    // too, though every word starts with it.
    const Case cases[] = {
        {"cyborg", found, {"Demonic TW-Cyborg"}},
        {"tw-cyborg", found, {"Demonic TW-Cyborg"}},  // a hyphenated word whole and in parts
        {"TW", found, {"Demonic TW-Cyborg"}},
        {"ley", found, {"Monstrous Ley-Line Walker"}},
        {"Ley-Line", found, {"Monstrous Ley-Line Walker"}},
        {"ley-l", found, {"Monstrous Ley-Line Walker"}},
        {"psionicist", found, {"Supernatural Master Psionicist"}},
        {"mystic", found, {"Intelligent Demon Mystic"}},
        {"mage", found, {"Monstrous Intelligent Psionic Mage"}},
        {"predator", found, {"Intelligent Monstrous Predator"}},
        {"Sorcerer", found, {"Monstrous Master Sorcerer"}},
        {"monstrous master SORCERER", found, {"Monstrous Master Sorcerer"}},
        {"psionic", found, {"Monstrous Intelligent Psionic Mage"}},  // a whole word before a start
        {"demon", found, {"Intelligent Demon Mystic"}},
        {"walk", found, {"Monstrous Ley-Line Walker"}},
        {"master", ambiguous, {"Supernatural Master Psionicist", "Monstrous Master Sorcerer"}},
        {"myst", found, {"Intelligent Demon Mystic"}},
        {"ma",
         ambiguous,
         {"Supernatural Master Psionicist", "Monstrous Intelligent Psionic Mage",
          "Monstrous Master Sorcerer"}},
        {"intelligent",
         ambiguous,
         {"Intelligent Demon Mystic", "Monstrous Intelligent Psionic Mage",
          "Intelligent Monstrous Predator"}},
        {"dragon", unknown, {}},
        {"", unknown, {}},
        {"sorcerers", unknown, {}},
        {"Monstrous Master", unknown, {}},
        {"line-ley", unknown, {}},
    };
    for (const Case& c : cases) {
        const host::ClassMatch match = host::FindMonsterClass(c.name);
        EXPECT_EQ(match.result, c.match) << c.name;
        // The titles are compared as a list, so an ambiguous name must give its candidates in this
        // order.
        EXPECT_EQ(match.titles, c.titles) << c.name;
    }
}

// The option table, from which --help and the shell completions are made, is what the command
// lines take: every option of each command with a value that fits it, every kind in any case;
// and the class words the completions offer are those the matcher takes as words.
TEST(HostWords, TheTableIsWhatTheCommandLinesTake) {
    auto value_for = [](const host::OptionSpec& option) -> std::vector<std::string> {
        switch (option.takes) {
            case host::Takes::nothing:
                return {};
            case host::Takes::number:
                return {"1024"};  // within every number option's range
            case host::Takes::format:
                return {"json"};
            case host::Takes::class_name:
                return {"mage"};
            case host::Takes::card_size:
                return {"poker", "--format", "html"};
            case host::Takes::paper:
                return {"letter", "--format", "html"};
            case host::Takes::text:
                if (option.name == "--serve-page") return {"/roll?n=1", "--format", "html"};
                if (option.name == "--unique") return {"name"};
                return {"monster:1:1"};
            case host::Takes::file:
            case host::Takes::path:
                break;
        }
        return {"some.file"};
    };
    for (const host::OptionSpec& option : host::OptionTable()) {
        for (std::string_view name : {option.name, option.short_name}) {
            if (name.empty()) continue;
            std::vector<std::string> args = {std::string(name)};
            for (const std::string& value : value_for(option))
                args.push_back(value);
            if ((option.commands & host::kRoll) != 0) {
                const host::ParseResult roll = host::ParseRun(args, "");
                EXPECT_NE(roll.action, host::ParseResult::usage_error) << name << ": " << roll.text;
            }
            if ((option.commands & host::kPick) != 0) {
                std::vector<std::string> pick = {"pick", "human:1:1"};
                pick.insert(pick.end(), args.begin(), args.end());
                const host::ParseResult picked = host::ParseRun(pick, "");
                EXPECT_NE(picked.action, host::ParseResult::usage_error)
                    << "pick " << name << ": " << picked.text;
            }
            if ((option.commands & host::kServe) != 0) {
                const host::ServeParseResult serve = host::ParseServe(args);
                EXPECT_NE(serve.action, host::ServeParseResult::usage_error)
                    << name << ": " << serve.text;
            }
        }
    }
    std::vector<std::string_view> kinds;
    for (const host::Word& kind : host::KindWords()) {
        kinds.push_back(kind.word);
        std::string upper(kind.word);
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(host::ParseRun({upper}, "").action, host::ParseResult::run) << upper;
    }
    std::vector<std::string_view> catalog_kinds;
    for (const host::KindRow& row : host::kKindRows)
        catalog_kinds.push_back(row.name);
    EXPECT_EQ(kinds, catalog_kinds);
    const std::vector<std::string> classes = host::ClassWords();
    for (const std::string& word : classes) {
        EXPECT_EQ(host::FindMonsterClass(word).result, host::ClassMatch::found) << word;
    }
    // Every word of a title that stands in two or more is left out, and the matcher refuses it
    // as a word of its own.
    for (const char* shared : {"monstrous", "intelligent", "master"}) {
        EXPECT_EQ(std::count(classes.begin(), classes.end(), shared), 0) << shared;
        EXPECT_EQ(host::FindMonsterClass(shared).result, host::ClassMatch::ambiguous) << shared;
    }
}

TEST(HostFormats, EscapeMarkdownAndQuoteCsv) {
    using host::MarkdownPlace;
    // A character is escaped only where Markdown would act on it. The star that opens "*x*" gets a
    // backslash, one between spaces doesn't. A pair of backticks is escaped, a single one left
    // alone. "|" matters only in a table cell, and "-" at a block's start only before a space, so
    // "-5" stays. The mail address is broken by an invisible word joiner, U+2060, after the "@".
    const struct {
        const char* text;
        MarkdownPlace place;
        const char* expected;
    } markdown[] = {
        {"plain words", MarkdownPlace::inline_text, "plain words"},
        {"TW-Cyborg, tube. a/b (c) #1!", MarkdownPlace::inline_text,
         "TW-Cyborg, tube. a/b (c) #1!"},
        {"*x* a * b 2*3", MarkdownPlace::inline_text, "\\*x* a * b 2*3"},
        {"snake_case _x_", MarkdownPlace::inline_text, "snake_case \\_x_"},
        {"[a](b) [c]", MarkdownPlace::inline_text, "[a\\](b) [c]"},
        {"<i> a < b", MarkdownPlace::inline_text, "\\<i> a < b"},
        {"`c` `d", MarkdownPlace::inline_text, "\\`c\\` `d"},
        {"&amp; & x", MarkdownPlace::inline_text, "\\&amp; & x"},
        {"a\\b \\*", MarkdownPlace::inline_text, "a\\b \\\\*"},
        {"x | y", MarkdownPlace::inline_text, "x | y"},
        {"x | y", MarkdownPlace::table_cell, "x \\| y"},
        {"http://x.y www.x.y", MarkdownPlace::inline_text, "http\\://x.y www\\.x.y"},
        {"a@b.com @x", MarkdownPlace::inline_text,
         "a@\xE2\x81\xA0"
         "b.com @x"},
        {"# h", MarkdownPlace::inline_text, "# h"},
        {"# h", MarkdownPlace::block_start, "\\# h"},
        {"1. a", MarkdownPlace::block_start, "1\\. a"},
        {"- a", MarkdownPlace::block_start, "\\- a"},
        {"-5", MarkdownPlace::block_start, "-5"},
    };
    for (const auto& c : markdown) {
        std::string out;
        host::AppendMarkdownText(out, c.text, c.place);
        EXPECT_EQ(out, c.expected) << c.text;
    }
    // The spaces here are a no-break space, a plain one and an ideographic one, U+3000, so
    // trimming must go by whole UTF-8 sequences, not single bytes.
    EXPECT_EQ(host::TrimMarkdownSpace("\xC2\xA0 Food\xE3\x80\x80"), "Food");
    // A comma, a quote or a line break puts the field in quotes, with inner quotes doubled. The
    // apostrophe against formulas goes inside those quotes, as "=a,b" shows. A tab at the start
    // earns the apostrophe but no quotes, and an "=" further on changes nothing. "-1" is marked
    // too, so a number passed through here would come out as text.
    const std::pair<const char*, const char*> csv[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"cr\r", "\"cr\r\""},
        // A formula's start is written as text.
        {"=1+1", "'=1+1"},
        {"+1", "'+1"},
        {"-1", "'-1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        {"=a,b", "\"'=a,b\""},
        {"a=1", "a=1"},
    };
    for (const auto& [text, expected] : csv) {
        std::string out;
        host::AppendCsvField(out, text);
        EXPECT_EQ(out, expected) << text;
    }
}

}  // namespace
