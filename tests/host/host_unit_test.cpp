// The host's own pieces, in process: reading a record that a foreign plug-in or rules library
// filled badly.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/character.h"
#include "host/classes.h"
#include "host/csv.h"
#include "host/markdown.h"
#include "host/record_json.h"
#include "host/sheet.h"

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

    const nlohmann::ordered_json j = host::CharacterJson(character, host::CharacterId{1, 1});
    EXPECT_EQ(j["class_name"], std::string(256, 'C'));
    ASSERT_EQ(j["notes"].size(), 1u);
    EXPECT_EQ(j["notes"][0]["title"], std::string(16, 'T'));
    const std::string line = host::JsonLine(j);
    const nlohmann::json back = nlohmann::json::parse(line);
    EXPECT_EQ(back["notes"][0]["text"],
              "\x01"
              "\xef\xbf\xbd" +
                  std::string(254, 'x'));  // U+FFFD for the stray byte

    const std::string sheet = host::FormatSheet(character, host::CharacterId{1, 1});
    EXPECT_EQ(sheet.rfind(std::string(256, 'C') + "\n(seed 1, #1)\n", 0), 0u);
    EXPECT_NE(sheet.find("  " + std::string(16, 'T') + ":  \xef\xbf\xbd\xef\xbf\xbd" +
                         std::string(254, 'x') + "\n"),
              std::string::npos);
    EXPECT_EQ(host::CountNotes(character.record.notes), 1u);
}  // the Character releases the node

SpecNode* Note(const char* title, const char* text, SpecNode* next) {
    auto* node = new SpecNode{};
    std::strncpy(node->data.title, title, sizeof node->data.title);
    std::strncpy(node->data.text, text, sizeof node->data.text);
    node->next = next;
    return node;
}

// A whole sheet: only the human's fields, the inputs line when an input is set, a run of notes
// with one title under one label, long texts wrapped under their column.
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
        "Simple Human (seed 7, #3)\n"
        "=========================\n"
        "\n"
        "Attribute 1  10    Attribute 2   9    Attribute 3   8    Attribute 4   7\n"
        "Attribute 5   6    Attribute 6   5    Attribute 7  24    Speed        12\n"
        "\n"
        "PPE                 7    Psionic points      0    Vitality           11\n"
        "Size                6    Psionic threshold  15\n"
        "\n"
        "Bonuses          -1     0     0     0     0\n"
        "Extra bonuses     0     0     0     0     0     0     5     0  1000\n"
        "Bonus inputs   a 1000, b 0\n"
        "\n"
        "Notes (6)\n"
        "  Type:      The Varns Creator Simple Human\n"
        "  Spell:     One\n"
        "             Two\n"
        "  Psionics:  a long text of many words that goes on well past the eighty columns\n"
        "             of a sheet and so wraps\n"
        "  Spell:     Three\n"
        "  Skills:\n";
    EXPECT_EQ(host::FormatSheet(character, host::CharacterId{7, 3}), "\n" + expected);
}

TEST(HostSheet, WrapsWordsAndGivesALongWordALineOfItsOwn) {
    struct Case {
        const char* text;
        std::size_t width;
        const char* expected;
    };
    const Case cases[] = {
        {"", 10, ">\n"},  // no trailing space
        {"one two three", 10, "> one two\n  three\n"},
        {"  spaced   out  ", 20, "> spaced out\n"},
        {"abcdefghijklmnop x", 10, "> abcdefghijklmnop\n  x\n"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 ab", 9,
         "> \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 ab\n"},  // columns, not bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::WrapText(c.text, "> ", "  ", c.width), c.expected) << c.text;
}

TEST(HostClasses, PicksATitleByNameWordOrUniqueStart) {
    struct Case {
        const char* name;
        host::ClassMatch match;
        const char* title;
    };
    using enum host::ClassMatch;
    const Case cases[] = {
        {"cyborg", found, "Demonic TW-Cyborg"},
        {"ley", found, "Monstrous Ley-Line Walker"},
        {"psionicist", found, "Supernatural Master Psionicist"},
        {"mystic", found, "Intelligent Demon Mystic"},
        {"mage", found, "Monstrous Intelligent Psionic Mage"},
        {"predator", found, "Intelligent Monstrous Predator"},
        {"Sorcerer", found, "Monstrous Master Sorcerer"},
        {"monstrous master SORCERER", found, "Monstrous Master Sorcerer"},
        {"psionic", found, "Monstrous Intelligent Psionic Mage"},  // a whole word before a start
        {"demon", found, "Intelligent Demon Mystic"},
        {"tw", found, "Demonic TW-Cyborg"},
        {"walk", found, "Monstrous Ley-Line Walker"},
        {"master", ambiguous, ""},
        {"m", ambiguous, ""},
        {"intelligent", ambiguous, ""},
        {"dragon", unknown, ""},
        {"", unknown, ""},
        {"sorcerers", unknown, ""},
        {"Monstrous Master", unknown, ""},
    };
    for (const Case& c : cases) {
        std::string_view title;
        EXPECT_EQ(host::FindMonsterClass(c.name, title), c.match) << c.name;
        if (c.match == found) {
            EXPECT_EQ(title, c.title) << c.name;
        }
    }
}

TEST(HostFormats, EscapeMarkdownAndQuoteCsv) {
    const std::pair<const char*, const char*> markdown[] = {
        {"plain words", "plain words"},
        {"  padded  ", "padded"},
        {"[a](b) <i> *x* `c` |", "\\[a\\]\\(b\\) \\<i\\> \\*x\\* \\`c\\` \\|"},
        {"1. # - + > & \\ ! ~ _", "1\\. \\# \\- \\+ \\> \\& \\\\ \\! \\~ \\_"},
        {"a@b.com",
         "a\\@\xE2\x81\xA0"
         "b\\.com"},
    };
    for (const auto& [text, expected] : markdown)
        EXPECT_EQ(host::MarkdownText(text), expected) << text;
    const std::pair<const char*, const char*> csv[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"cr\r", "\"cr\r\""},
    };
    for (const auto& [text, expected] : csv)
        EXPECT_EQ(host::CsvField(text), expected) << text;
}

}  // namespace
