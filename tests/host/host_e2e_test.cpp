// varns-roll end to end: the built host loads the built plug-in, which calls the built stand-in
// Common, and what it prints is checked against what the generators allow.
#include <gtest/gtest.h>
#include <varnsgen/varnsgen.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/view/text.h"
#include "run.h"
#include "vocabulary/monster_classes.h"

namespace {

using namespace host_test;

// Both ends count, and the step is measured from low, not from 0: In(30, 10, 40, 10) holds because
// 20 is a multiple of 10, while 35 fails with a remainder of 5. The range test comes first, so the
// remainder is only taken of a difference that is not negative.
bool In(int value, int low, int high, int step = 1) {
    return value >= low && value <= high && (value - low) % step == 0;
}

// The texts keep the order of the notes, so texts[i] belongs to c["notes"][i]. The tests below
// rely on that when they check a title through the JSON and its text through this list.
std::vector<std::string> NoteTexts(const json& c) {
    std::vector<std::string> texts;
    for (const json& note : c["notes"])
        texts.push_back(note["text"]);
    return texts;
}

// Compares whole texts at the positions from up to but not including to, so (1, 3) looks at the
// second and third notes. A list that ends earlier is only read to its end. The result can be 2
// when both positions hold the same entry, which the callers need to undo a raise applied twice.
int CountOf(const std::vector<std::string>& texts, std::size_t from, std::size_t to,
            const std::string& literal) {
    int n = 0;
    for (std::size_t i = from; i < to && i < texts.size(); ++i)
        n += texts[i] == literal;
    return n;
}

// The order matters as much as the names: ExpectEveryField compares this list with the record's
// keys in sequence. A field added to the JSON must be entered here at the place where it is
// printed.
const char* const kKeys[] = {"generator",
                             "seed",
                             "index",
                             "name",
                             "title",
                             "class_name",
                             "attributes",
                             "creature_score",
                             "ppe",
                             "psionic_points",
                             "vitality",
                             "structure_points",
                             "mdc",
                             "size",
                             "attacks",
                             "bonuses",
                             "psionic_threshold",
                             "extra_bonuses",
                             "bonus_input_a",
                             "bonus_input_b",
                             "notes",
                             "details"};

// Checks the shape shared by the three kinds and leaves the values to each test. The checks are
// EXPECTs, so a failure here is recorded and the caller goes on with its own checks of the same
// record.
void ExpectEveryField(const json& c) {
    std::vector<std::string> keys;
    for (const auto& item : c.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, std::vector<std::string>(std::begin(kKeys), std::end(kKeys)));
    EXPECT_EQ(c["attributes"].size(), 8u);
    EXPECT_EQ(c["bonuses"].size(), 5u);
    EXPECT_EQ(c["extra_bonuses"].size(), 9u);
    // A note may have an empty text, as the closing "Skills" note of a monster does, so only the
    // types are checked. The details below must have a text that is not empty.
    for (const json& note : c["notes"]) {
        EXPECT_TRUE(note["title"].is_string() && note["text"].is_string()) << note.dump();
    }
    EXPECT_FALSE(c["details"].empty());
    for (const json& detail : c["details"]) {
        EXPECT_TRUE(detail["table"].is_string() && detail["title"].is_string() &&
                    detail["text"].is_string() && !detail["text"].get<std::string>().empty())
            << detail.dump();
    }
}

// The host's own fields, which a generator does not write, keep the cleared record's zero.
void ExpectUntouched(const json& c, std::initializer_list<const char*> fields) {
    for (const char* field : fields)
        EXPECT_EQ(c[field], 0) << field;
}

// A stat block: a human's sheet names its bonuses that are not 0 on one line, shows no cell of
// the predator's steps and no zero bonus, in at most 14 lines without its details; --all-fields
// gives every cell, with the same values as JSON.
TEST(VarnsRollSheet, AStatBlockNamesOnlyWhatTheCharacterHas) {
    const Result sheet = RunVarnsRoll({"human", "--seed", "5", "--no-details"});
    ASSERT_EQ(sheet.status, 0) << sheet.err;
    EXPECT_LE(Lines(sheet.out).size(), 14u) << sheet.out;
    EXPECT_NE(sheet.out.find("\nBonuses: none\n"), std::string::npos) << sheet.out;
    // The last two patterns catch a zero in either form: "+0" as a bonus, and a bare 0 followed by
    // the middle dot that separates values on a line.
    for (const char* absent : {"Alertness", "Pounce", "+0", " 0 \u00B7"})
        EXPECT_EQ(sheet.out.find(absent), std::string::npos) << absent;

    // These values belong to seed 5, so a change to the order or number of random draws changes
    // them. By the rule checked in BonusInputsReachTheRecordAndAttributeBonuses, a Nerve bonus of
    // +4 comes from a score of 22 or 23. The match stops there, and more bonuses may follow on the
    // line.
    const Result predator = RunVarnsRoll({"predator", "--seed", "5"});
    ASSERT_EQ(predator.status, 0) << predator.err;
    EXPECT_NE(predator.out.find("\nBonuses: Alertness +1 \u00B7 Pounce +1 \u00B7 Nerve bonus +4"),
              std::string::npos)
        << predator.out;

    const Result all = RunVarnsRoll({"human", "--seed", "5", "--all-fields"});
    const Result lines = RunVarnsRoll({"human", "--seed", "5", "--json"});
    ASSERT_EQ(all.status, 0) << all.err;
    ASSERT_EQ(lines.status, 0) << lines.err;
    const std::vector<json> records = JsonLines(lines.out);
    std::string values;
    // Builds the row of cells as the sheet prints it, each value after two spaces. The same seed
    // gave "Bonuses: none" above, so the row is five zeros, and the newlines around it in the
    // search make sure that nothing else stands on that line.
    for (const auto& value : records.at(0)["bonuses"])
        values += "  " + std::to_string(value.get<int>());
    EXPECT_NE(all.out.find("\n             " + values + "\n"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("2 Pounce"), std::string::npos) << all.out;
}

// --glossary ends the sheets with what each label shown means, and only those.
TEST(VarnsRollSheet, AGlossaryExplainsTheLabelsShown) {
    const Result plain = RunVarnsRoll({"human", "--seed", "5", "--no-details"});
    const Result glossary = RunVarnsRoll({"human", "--seed", "5", "--no-details", "--glossary"});
    ASSERT_EQ(glossary.status, 0) << glossary.err;
    // rfind with position 0 can only match at the start, so this is a prefix test. It has to be an
    // ASSERT: substr below throws if the glossary run printed less than the plain one.
    ASSERT_EQ(glossary.out.rfind(plain.out, 0), 0u) << "the sheet as it was, then the glossary";
    const std::string tail = glossary.out.substr(plain.out.size());
    EXPECT_EQ(tail.rfind("\nGlossary\n  Sinew ", 0), 0u) << tail;
    EXPECT_NE(tail.find("Strength of arm and back"), std::string::npos) << tail;
    EXPECT_NE(tail.find("\n  Mind ward "), std::string::npos) << tail;
    for (const char* absent : {"Alertness", "Hide", "Ferocity"})
        EXPECT_EQ(tail.find(absent), std::string::npos) << absent;
    EXPECT_EQ(plain.out.find("Glossary"), std::string::npos);
}

// Each kind's sheet: its heading names the seed and number, it shows the numbers that the kind
// writes and none of those it leaves at 0, no line passes 80 columns, and the notes follow
// their count, the "Type" note first.
TEST(VarnsRollSheet, ShowsWhatEachKindWritesAndItsNotes) {
    // heading and type are pasted into regular expressions, so a character with a special meaning
    // there would need escaping. A monster's heading is empty because its title depends on the
    // class rolled; the ".*" after it takes whatever title appears.
    struct Case {
        const char* kind;
        const char* heading;
        std::vector<const char*> absent;
        const char* type;
    };
    const Case cases[] = {
        {"human",
         "Simple Human",
         {"Ferocity", "Hide", "Attacks", "Structure", "Bonus inputs", "Alertness", "Pounce"},
         "The Varns Creator Simple Human"},
        {"predator",
         "Random Predator",
         {"Vitality", "Mind ward", "Structure", "Bonus inputs"},
         "The Varns Creator Random Predator"},
        {"monster",
         "",
         {"Vitality", "Structure", "Bonus inputs"},
         "The Varns Creator Random Intelligent Supernatural Demon"},
    };
    // The labels that a kind may leave out. A label is excused below only if it is both in this
    // set and in the case's absent list: Ferocity is skipped for a human, but Speed is still
    // demanded of each kind, even if someone lists it as absent.
    const std::set<std::string> only_some = {"Ferocity", "Hide", "Attacks", "Vitality",
                                             "Mind ward"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const Result result = RunVarnsRoll({c.kind, "--seed", "12"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        const std::vector<std::string> lines = Lines(result.out);
        ASSERT_GE(lines.size(), 2u);
        // The whole line must match: a name without a comma, the title, then the seed and number.
        // The number is #1 because the run prints a single character.
        EXPECT_TRUE(std::regex_match(
            lines[0], std::regex("[^,]+, " + std::string(c.heading) + ".* \\(seed 12, #1\\)")))
            << lines[0];
        // The underline is as long as the heading counted in bytes, while the limit of 80 below is
        // counted in columns, since the middle dot between values takes two bytes but one column.
        EXPECT_EQ(lines[1], std::string(lines[0].size(), '='));
        for (const std::string& line : lines)
            EXPECT_LE(host::TextColumns(line), 80u) << line;
        for (const char* label :
             {"Sinew", "Fortune", "Speed", "Size", "Ember", "Focus", "Bonuses: ", "Ferocity",
              "Hide", "Attacks", "Vitality", "Mind ward"}) {
            const bool absent =
                std::find(c.absent.begin(), c.absent.end(), std::string(label)) != c.absent.end();
            if (!absent || !only_some.count(label)) {
                EXPECT_NE(result.out.find(label), std::string::npos) << label;
            }
        }
        for (const char* label : c.absent)
            EXPECT_EQ(result.out.find(label), std::string::npos) << label;

        std::size_t at = 0;
        while (at < lines.size() && lines[at].rfind("Notes (", 0) != 0)
            ++at;
        // Covers two cases at once: no "Notes (" line was found, which leaves at equal to the
        // size, and a heading with nothing after it.
        ASSERT_LT(at + 1, lines.size());
        // Skips the seven characters of "Notes (", and stoi stops at the first character that is
        // not a digit, so "Notes (11)" gives 11.
        EXPECT_GT(std::stoi(lines[at].substr(7)), 1);
        EXPECT_TRUE(std::regex_match(lines[at + 1], std::regex(std::string("  Type: +") + c.type)))
            << lines[at + 1];
        // The notes, then the details under their heading, each a label and its text.
        const std::size_t details =
            std::find(lines.begin(), lines.end(), "Details") - lines.begin();
        // If there is no "Details" line, details equals the number of lines and the test ends
        // here, before the lines around it are read.
        ASSERT_LT(details + 1, lines.size());
        EXPECT_EQ(lines[details - 1], "");
        for (std::size_t i = at + 1; i < lines.size(); ++i) {
            // Passes over the blank line before the "Details" heading and the heading itself,
            // which have neither a label nor an indent.
            if (i + 1 == details || i == details) continue;
            // Two kinds of line are allowed. One has a label after exactly two spaces, a colon and
            // perhaps a text, so "  Skills:" alone is fine. The other is indented by three or more
            // spaces and continues the text above it.
            EXPECT_TRUE(std::regex_match(lines[i], std::regex("  ([^ :][^:]*:( +.+)?| +[^ ].*)")))
                << lines[i];
        }
    }
}

TEST(VarnsRollJson, HumansHaveEveryFieldTwoNotesAndTheirRanges) {
    const Result result = RunVarnsRoll({"human", "-n", "300", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<json> humans = JsonLines(result.out);
    ASSERT_EQ(humans.size(), 300u);
    for (const json& h : humans) {
        // The run takes no seed, so each one rolls other humans. The dumped record holds the seed
        // and index, which is what it takes to roll a failing character again.
        SCOPED_TRACE(h.dump());
        ExpectEveryField(h);
        EXPECT_EQ(h["generator"], "human");
        EXPECT_EQ(h["class_name"], "");
        // The two ranges leave a gap on purpose: 15 and 17 pass, 16 fails.
        for (int a : h["attributes"])
            EXPECT_TRUE(In(a, 3, 15) || In(a, 17, 24)) << a;
        EXPECT_TRUE(In(h["ppe"], 2, 12));
        EXPECT_TRUE(In(h["size"], 5, 6));
        // Vitality is tied to the sixth attribute rather than to a fixed range: with a score of 14
        // it must lie between 15 and 20.
        EXPECT_TRUE(In(h["vitality"].get<int>() - h["attributes"][5].get<int>(), 1, 6));
        ASSERT_EQ(h["notes"].size(), 2u);
        EXPECT_EQ(h["notes"][0]["title"], "Type");
        EXPECT_EQ(h["notes"][0]["text"], "The Varns Creator Simple Human");
        EXPECT_EQ(h["notes"][1]["title"], "Psionics");
        const std::string grade = h["notes"][1]["text"];
        // The points without the share that comes from the second attribute: 30 points with a
        // score of 12 leave 18, which fits Major but not Minor. For the grade "None" the points
        // are 0, so this difference has no meaning and is not used.
        const int points = h["psionic_points"].get<int>() - h["attributes"][1].get<int>();
        if (grade == "None") {
            EXPECT_EQ(h["psionic_points"], 0);
            EXPECT_EQ(h["psionic_threshold"], 15);
        } else {
            // Any grade other than "Major" is held to the smaller range here; the next check is
            // the one that rejects an unknown grade.
            EXPECT_TRUE(grade == "Major" ? In(points, 4, 24) : In(points, 2, 12)) << grade;
            EXPECT_TRUE(grade == "Major" || grade == "Minor") << grade;
            EXPECT_EQ(h["psionic_threshold"], 12);
        }
        ExpectUntouched(h, {"creature_score", "structure_points", "mdc", "attacks"});
    }
}

TEST(VarnsRollJson, PredatorsHaveElevenNotesAndTheRaisesTheirTextsCall) {
    const Result result = RunVarnsRoll({"predator", "-n", "400", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<json> predators = JsonLines(result.out);
    ASSERT_EQ(predators.size(), 400u);
    for (const json& p : predators) {
        SCOPED_TRACE(p.dump());
        ExpectEveryField(p);
        EXPECT_EQ(p["class_name"], "");
        const std::vector<std::string> texts = NoteTexts(p);
        // An ASSERT because texts[10] and notes[10] are read below.
        ASSERT_EQ(texts.size(), 11u);
        EXPECT_EQ(p["notes"][0]["title"], "Type");
        EXPECT_EQ(texts[0], "The Varns Creator Random Predator");
        EXPECT_EQ(p["notes"][10]["title"], "Notes");
        EXPECT_EQ(texts[10],
                  "See Varns: RPG for info on attributes, all non-normal attributes are detailed "
                  "in the help file");
        const json& a = p["attributes"];
        EXPECT_TRUE(In(a[0], 6, 12) && In(a[1], 7, 12) && In(a[2], 4, 9) && In(a[3], 15, 30) &&
                    In(a[4], 14, 24) && In(a[5], 16, 28) && In(a[6], 2, 8) && In(a[7], 8, 18));
        // Notes 2 and 3 are the damage entries, 4 and 5 the abilities.
        const int tentacles = CountOf(texts, 1, 3, "1d6+1MD: 1d4+1 Tentacles for arms");
        // The entries counted here have each raised a number by one, so the count is taken off
        // before the range check. Two tentacle entries and a creature score of 18 leave 16, the
        // top of the range; without them 18 would be an error.
        const int tails = CountOf(texts, 1, 3, "1d4MD: Tail- Prehensile") +
                          CountOf(texts, 1, 3, "2d6MD: Tail- Clawed");
        const int horns = CountOf(texts, 1, 3, "3d4MD: Horn- Triceratop's crown");
        const int hearing = CountOf(texts, 3, 5, "Great Hearing");
        EXPECT_TRUE(In(p["creature_score"].get<int>() - tentacles, 7, 16));
        EXPECT_TRUE(In(p["attacks"].get<int>() - tails, 1, 4));
        EXPECT_TRUE(In(p["bonuses"][0].get<int>() - hearing, 1, 4));
        EXPECT_EQ(p["bonuses"][1], 1);
        // Only the lower bound follows the horns: none gives 20, two give 26, and the upper bound
        // stays at 176.
        EXPECT_TRUE(In(p["mdc"], 20 + 3 * horns, 176));
        // Only 10, 20, 30 and 40 pass.
        EXPECT_TRUE(In(p["ppe"], 10, 40, 10));
        EXPECT_TRUE(In(p["psionic_points"], 2, 12));
        EXPECT_EQ(std::set<int>({5, 6, 7, 10, 12, 15, 18, 20, 22, 25}).count(p["size"]), 1u);
        ExpectUntouched(p, {"vitality", "structure_points", "psionic_threshold"});
    }
}

// What each monster class leaves, before the shared tail's size addition where it says so: this
// test's own model of each class of the vocabulary, by title.
struct MonsterClass {
    // Each low, high and step is passed to In as it stands. The table below fills the members by
    // position, so reordering them or adding one in the middle shifts the meaning of each row
    // without an error from the compiler.
    int ppe_low, ppe_high, ppe_step;
    int psi_low, psi_high, psi_step;
    int mdc_low, mdc_high;
    int threshold;
    int notes;           // for the cyborg: without its limbs' accessories
    int limb_notes = 0;  // the cyborg: one more for each limb that takes an accessory (two)
};

// The keys must equal the record's class_name letter for letter. Only the cyborg gives the last
// number; the other rows leave limb_notes at its default of 0.
const std::map<std::string, MonsterClass> kMonsterClasses = {
    {"Demonic TW-Cyborg", {10, 60, 10, 2, 12, 1, 10, 84, 15, 12, 2}},
    {"Monstrous Ley-Line Walker", {30, 90, 10, 2, 12, 1, 10, 84, 15, 9}},
    {"Supernatural Master Psionicist", {4, 24, 1, 30, 120, 10, 10, 84, 10, 14}},
    {"Intelligent Demon Mystic", {20, 80, 10, 2, 12, 1, 30, 204, 15, 8}},
    {"Monstrous Intelligent Psionic Mage", {20, 80, 10, 20, 80, 10, 10, 84, 12, 14}},
    {"Intelligent Monstrous Predator", {10, 60, 10, 2, 12, 1, 20, 200, 15, 12}},
    {"Monstrous Master Sorcerer", {40, 190, 10, 2, 12, 1, 10, 84, 15, 12}},
};

// The lookup finds a class without a model, and the comparison of sizes finds a model whose class
// is gone from the vocabulary. A class added there needs a row in kMonsterClasses before the tests
// below can pass.
TEST(VarnsRollJson, EveryClassHasItsModelHere) {
    for (std::size_t i = 0; i < vocabulary::kMonsterClasses.size(); ++i) {
        const std::string title(vocabulary::kMonsterClasses[i].title);
        EXPECT_EQ(kMonsterClasses.count(title), 1u)
            << "no end-to-end model for class " << i + 1 << " (" << title << ")";
    }
    EXPECT_EQ(kMonsterClasses.size(), vocabulary::kMonsterClasses.size());
}

TEST(VarnsRollJson, MonstersOfEveryClassHaveTheirNotesAndRanges) {
    // Enough rolls that each class is expected to turn up, which the last check of this test
    // demands. No seed is given, so the ranges have to hold for any roll.
    const Result result = RunVarnsRoll({"monster", "-n", "2000", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<json> monsters = JsonLines(result.out);
    ASSERT_EQ(monsters.size(), 2000u);
    std::map<std::string, int> seen;
    for (const json& m : monsters) {
        SCOPED_TRACE(m.dump());
        ExpectEveryField(m);
        const std::string name = m["class_name"];
        const auto found = kMonsterClasses.find(name);
        // Must stop the test for an unknown class, since found is dereferenced next.
        ASSERT_NE(found, kMonsterClasses.end()) << name;
        const MonsterClass& c = found->second;
        ++seen[name];

        const std::vector<std::string> texts = NoteTexts(m);
        int notes = c.notes;
        if (c.limb_notes > 0) {
            // Each limb whose text takes an accessory adds its accessory's note.
            for (const char* limb : {"Hand- 10MDC", "Hand and Arm- 50MDC", "Leg and Foot- 85MDC"}) {
                // The whole text is compared, so "Hand and Arm- 50MDC" does not also count as a
                // hand. A cyborg with two such limbs has 12 + 2 = 14 notes, one with none has 12.
                notes += CountOf(texts, 1, 3, limb);
            }
        }
        // Guards the reads at notes - 1 and notes - 2 below, which take the expected count as the
        // true one.
        ASSERT_EQ(texts.size(), static_cast<std::size_t>(notes));
        EXPECT_EQ(m["notes"][0]["title"], "Type");
        EXPECT_EQ(texts[0], "The Varns Creator Random Intelligent Supernatural Demon");
        EXPECT_EQ(m["notes"][notes - 1]["title"], "Skills");
        EXPECT_EQ(texts[notes - 1], "");
        // This class keeps the bonuses of a predator's roll, and the others leave both at 0. The
        // upper limit of 6 is the predator's 4 plus at most two raises for "Great Hearing", which
        // are not taken off here as they are in the predators' test.
        if (name == "Intelligent Monstrous Predator") {
            EXPECT_EQ(m["notes"][notes - 2]["title"], "Notes");  // the predator's closing note
            EXPECT_TRUE(In(m["bonuses"][0], 1, 6));
            EXPECT_EQ(m["bonuses"][1], 1);
        } else {
            EXPECT_EQ(m["bonuses"][0], 0);
            EXPECT_EQ(m["bonuses"][1], 0);
        }

        const json& a = m["attributes"];
        EXPECT_TRUE(In(a[0], 7, 16) && In(a[1], 3, 18) && In(a[2], 14, 26) && In(a[3], 13, 28) &&
                    In(a[4], 10, 20) && In(a[5], 14, 26) && In(a[7], 8, 18));
        // Two separate ranges: 4 and 14 pass, 5 to 13 fail. The statistics test sees only the
        // lowest and highest value and so has to accept 1 to 24 for the same attribute.
        EXPECT_TRUE(In(a[6], 1, 4) || In(a[6], 14, 24));
        EXPECT_TRUE(In(m["creature_score"], 7, 16));
        EXPECT_TRUE(In(m["attacks"], 2, 5));
        EXPECT_EQ(std::set<int>({5, 6, 7, 8, 10, 12, 15, 20}).count(m["size"]), 1u);
        EXPECT_TRUE(In(m["ppe"], c.ppe_low, c.ppe_high, c.ppe_step));
        EXPECT_TRUE(In(m["psionic_points"], c.psi_low, c.psi_high, c.psi_step));
        EXPECT_TRUE(In(m["mdc"], c.mdc_low, c.mdc_high));
        EXPECT_EQ(m["psionic_threshold"], c.threshold);
        ExpectUntouched(m, {"vitality", "structure_points"});
    }
    // Names without a model have already stopped the test, so equal sizes mean that each class was
    // rolled at least once.
    EXPECT_EQ(seen.size(), vocabulary::kMonsterClasses.size());
}

TEST(VarnsRollJson, BonusInputsReachTheRecordAndAttributeBonuses) {
    const Result result =
        RunVarnsRoll({"predator", "-n", "20", "--json", "--bonus-a", "7", "--bonus-b", "-3"});
    ASSERT_EQ(result.status, 0) << result.err;
    for (const json& p : JsonLines(result.out)) {
        EXPECT_EQ(p["bonus_input_a"], 7);
        EXPECT_EQ(p["bonus_input_b"], -3);
        // The stand-in's rule: the last extra bonus is the sum of the two inputs, and each of
        // the others follows its attribute.
        EXPECT_EQ(p["extra_bonuses"][8], 4);
        for (int i = 0; i < 8; ++i) {
            const int score = p["attributes"][i];
            // Integer division gives the bonus in steps of two: 15 gives 0, 16 and 17 give 1, 18
            // gives 2.
            EXPECT_EQ(p["extra_bonuses"][i], score >= 16 ? (score - 14) / 2 : 0) << i;
        }
    }
}

// pick gives each character back exactly as its own seed's run does, whatever the order, the
// kinds and the inputs; --keep writes them before the run's own, which skips them.
TEST(VarnsRollPick, GivesBackEachCharacterOfItsSeed) {
    // Each row is the run that must equal the word at the same place in the pick command below:
    // kind, seed, index, then the two inputs if there are any. Seed 7 comes twice, with another
    // seed between and its later character first, so pick cannot pass by reading one stream
    // forward.
    const std::vector<std::vector<std::string>> alone = {
        {"monster", "--seed", "7", "--index", "3"},
        {"human", "--seed", "11", "--index", "1"},
        {"predator", "--seed", "5", "--index", "2", "--bonus-a", "4", "--bonus-b", "-1"},
        {"monster", "--seed", "7", "--index", "1"},
    };
    for (const char* format : {"json", "sheet"}) {
        SCOPED_TRACE(format);
        std::string want;
        // A copy, because the format is appended and the same rows serve the next format too.
        for (std::vector<std::string> args : alone) {
            args.insert(args.end(), {"--format", format});
            const Result one = RunVarnsRoll(args);
            ASSERT_EQ(one.status, 0) << one.err;
            // Sheets in one run are separated by an empty line, which a run of one sheet does not
            // print, so it is added before each sheet but the first. JSON records simply follow
            // one another.
            if (!want.empty() && std::string(format) == "sheet") want += '\n';
            want += one.out;
        }
        const Result picked =
            RunVarnsRoll({"pick", "monster:7:3", "human:11:1", "predator:5:2:4:-1", "monster:7:1",
                          "--format", format});
        ASSERT_EQ(picked.status, 0) << picked.err;
        EXPECT_EQ(picked.out, want);
    }
    // The kept monster:7:2 is skipped by the run and does not count towards -n 3, so the run goes
    // on to #4: two kept characters, then 1, 3 and 4. The expected text comes from one pick
    // command because separate CSV runs would each bring their own header.
    const Result kept = RunVarnsRoll({"monster", "--seed", "7", "-n", "3", "--keep",
                                      "human:11:1 monster:7:2", "--format", "csv"});
    ASSERT_EQ(kept.status, 0) << kept.err;
    const Result same = RunVarnsRoll({"pick", "human:11:1", "monster:7:2", "monster:7:1",
                                      "monster:7:3", "monster:7:4", "--format", "csv"});
    EXPECT_EQ(kept.out, same.out);
}

TEST(VarnsRollStats, TenThousandMonstersShowEveryClassAndFieldsInRange) {
    const Result result = RunVarnsRoll({"monster", "--stats", "-n", "10000"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");  // not a terminal: no progress
    EXPECT_TRUE(std::regex_search(result.out, std::regex("^10000 x monster, seed [0-9]+\n")));
    long total = 0;
    for (const vocabulary::MonsterClass& row : vocabulary::kMonsterClasses) {
        const std::string name(row.title);
        // A class line holds its count, its share and a bar of '#' that may be empty for a rare
        // class. The count is the only part captured.
        const std::regex line("\n  " + name + " +([0-9]+) +[0-9.]+%  #*\n");
        std::smatch match;
        ASSERT_TRUE(std::regex_search(result.out, match, line)) << name;
        EXPECT_GT(std::stol(match[1]), 0) << name;
        total += std::stol(match[1]);
    }
    // The counts must add up to the whole run, so no monster is left out or counted under two
    // classes.
    EXPECT_EQ(total, 10000);

    struct Bounds {
        const char* label;
        int low, high;
    };
    // What varies by class spans the classes' models: the lowest of them to the highest.
    const auto span = [](auto low, auto high) {
        // Starts from the first model and widens over the rest, so the table must not be empty.
        // For Ember the lows run from 4 to 40 and the highs from 24 to 190, which gives 4 to 190.
        // The label stays blank, as only low and high are used.
        Bounds b{"", low(kMonsterClasses.begin()->second), high(kMonsterClasses.begin()->second)};
        for (const auto& [name, c] : kMonsterClasses) {
            b.low = std::min(b.low, low(c));
            b.high = std::max(b.high, high(c));
        }
        return b;
    };
    // Turns a pointer to a member into a function of a model, so that span can take a plain field
    // or a computed value such as the sum used for the notes.
    const auto field = [](int MonsterClass::*member) {
        return [member](const MonsterClass& c) { return c.*member; };
    };
    const Bounds ppe = span(field(&MonsterClass::ppe_low), field(&MonsterClass::ppe_high));
    const Bounds psi = span(field(&MonsterClass::psi_low), field(&MonsterClass::psi_high));
    const Bounds mdc = span(field(&MonsterClass::mdc_low), field(&MonsterClass::mdc_high));
    const Bounds threshold = span(field(&MonsterClass::threshold), field(&MonsterClass::threshold));
    // The lowest count ignores the limbs and the highest adds them: 8 from the mystic, and 14,
    // which a cyborg with two accessories reaches as well as the two classes with 14 fixed notes.
    const Bounds notes = span(field(&MonsterClass::notes),
                              [](const MonsterClass& c) { return c.notes + c.limb_notes; });
    const Bounds bounds[] = {
        {"Sinew", 7, 16},
        {"Knack", 3, 18},
        {"Lore", 14, 26},
        {"Nerve", 13, 28},
        {"Bearing", 10, 20},
        {"Grit", 14, 26},
        {"Fortune", 1, 24},
        {"Speed", 8, 18},
        {"Ferocity", 7, 16},
        {"Ember", ppe.low, ppe.high},
        {"Focus", psi.low, psi.high},
        {"Hide", mdc.low, mdc.high},
        {"Size", 5, 20},
        {"Attacks", 2, 5},
        {"Alertness", 0, 6},
        {"Pounce", 0, 1},
        {"Mind ward", threshold.low, threshold.high},
        {"Notes", notes.low, notes.high},
    };
    for (const Bounds& b : bounds) {
        // Captures the lowest value, the mean and the highest, then requires a distribution strip
        // between two bars. Starting at a newline and two spaces keeps a label from matching
        // inside another line.
        const std::regex line(std::string("\n  ") + b.label +
                              " +(-?[0-9]+) +(-?[0-9.]+) +(-?[0-9]+)  \\|[ .:=+*#%@-]+\\|\n");
        std::smatch match;
        ASSERT_TRUE(std::regex_search(result.out, match, line)) << b.label;
        const int low = std::stoi(match[1]);
        const double mean = std::stod(match[2]);
        const int high = std::stoi(match[3]);
        // The limits are inequalities because a rare extreme may not occur even in 10000 rolls; a
        // value outside them is an error.
        EXPECT_GE(low, b.low) << b.label;
        EXPECT_LE(high, b.high) << b.label;
        EXPECT_TRUE(mean >= low && mean <= high) << b.label;
    }
    // Only the fields a monster's call writes.
    for (const char* absent : {"Vitality", "Structure", "Input a"})
        EXPECT_EQ(result.out.find(absent), std::string::npos) << absent;
}

TEST(VarnsRollPlugin, LoadsAPlugInGivenByPath) {
    const Result result = RunVarnsRoll({"human", "--plugin", BUILT_PLUGIN, "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(JsonLines(result.out).size(), 1u);
}

TEST(VarnsRollPlugin, RefusesWhatItCannotUseWithOneLineNamingIt) {
    const std::string not_a_library = TempPath("not-a-library.so");
    // The stream is a temporary that is destroyed at the end of this statement, so the text is
    // written and the file closed before varns-roll opens it.
    std::ofstream(not_a_library) << "this is text, not a shared library\n";
    struct Case {
        std::string plugin;
        std::vector<std::string> named;  // what the line must name
    };
    // The cases fail at different points: a path that does not exist, a file that is no library, a
    // library without the predator's export, and one that loads but has no generator at all. For
    // the last two the message must name an export as well as the file.
    const Case cases[] = {
        {"/nonexistent/dir/libvarnsgen.so", {"/nonexistent/dir/libvarnsgen.so"}},
        {not_a_library, {not_a_library}},
        {ONE_EXPORT, {ONE_EXPORT, VARNSGEN_PREDATOR_EXPORT}},
        {COMMON_LIBRARY, {COMMON_LIBRARY, VARNSGEN_HUMAN_EXPORT}},  // loads, no generator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugin);
        const Result result = RunVarnsRoll({"--plugin", c.plugin});
        EXPECT_NE(result.status, 0);
        EXPECT_EQ(result.out, "");
        // The check for one line needs this first: on an empty text, find returns npos and size()
        // - 1 wraps round to the same value, so the comparison would pass.
        ASSERT_FALSE(result.err.empty());
        // The first newline must also be the last character, which allows exactly one line, ended
        // properly.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
        EXPECT_EQ(result.err.rfind("varns-roll: ", 0), 0u) << result.err;
        for (const std::string& name : c.named) {
            EXPECT_NE(result.err.find(name), std::string::npos) << result.err;
        }
    }
    std::remove(not_a_library.c_str());
}

}  // namespace
