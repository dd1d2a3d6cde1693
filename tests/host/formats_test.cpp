// The text rules in the formats, and the summary's JSON read back: hostile bytes of
// every class stay out of what a person reads and leave every HTML page well-formed XML, JSON
// keeps each valid character and escapes the controls, and the summary's JSON is whole.
#include "host/formats/formats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "host/formats/summary.h"
#include "host/rules/rules.h"
#include "host/view/labels.h"
#include "host/view/text.h"
#include "render.h"
#include "run.h"

namespace {

const std::string kFffd = "\xEF\xBF\xBD";

// Each class of text a rules library might hand over, by name.
const std::pair<const char*, std::string> kBadTexts[] = {
    {"invalid bytes", "a\xFF\xC0\xAF\xED\xA0\x80z"},
    {"C0 with TAB and LF", "a\x01\t\nz"},
    {"DEL", "a\x7Fz"},
    {"C1", "a\xC2\x80\xC2\x9Bz"},
    {"noncharacters", "a\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xB7\x90z"},
    {"bidirectional controls", "a\xE2\x80\xAE\xE2\x81\xA6z"},
    {"markup", "<b a=\"'&amp;'\">]]></b>"},
};

void SetText(char* field, std::size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(size, text.size()));
}

// A monster with `text` in its class name, a note's title and its text.
void Fill(host::Character& character, const std::string& text) {
    character.kind = host::Kind::monster;
    SetText(character.record.class_name, sizeof character.record.class_name, text);
    auto* node = new SpecNode{};
    SetText(node->data.title, sizeof node->data.title, text.substr(0, 15));
    SetText(node->data.text, sizeof node->data.text, text);
    host::ReleaseNotes(character.record.notes);
    character.record.notes = node;
}

TEST(FormatsText, EveryPageStaysWellFormedXmlWhateverTheTexts) {
    for (const auto& [name, text] : kBadTexts) {
        SCOPED_TRACE(name);
        host::Character character;
        Fill(character, text);
        const std::string page = host_test::RenderRun("html", character, {1, 1});
        const std::string file = host_test::TempPath("page.xhtml");
        {
            std::ofstream out(file, std::ios::binary);
            out << page;
        }
        const host_test::Result parsed = host_test::RunShell(
            std::string(PYTHON) +
            " -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' " +
            host_test::Quote(file));
        std::remove(file.c_str());
        EXPECT_EQ(parsed.status, 0) << parsed.err;
    }
}

// Every format but JSON, which keeps the texts (below).
TEST(FormatsText, ReadableFormatsReplaceControlsAndNoncharacters) {
    for (const host::FormatEntry& entry : host::Formats()) {
        const std::string format = entry.name;
        if (format == "json") continue;
        for (const auto& [name, text] : kBadTexts) {
            SCOPED_TRACE(format + ": " + name);
            host::Character character;
            Fill(character, text);
            std::string out = host_test::RenderCharacter(format, character, {1, 1});
            for (const char* left_out :
                 {"\x01", "\t", "\x7F", "\xC2\x80", "\xC2\x9B", "\xEF\xBF\xBE", "\xEF\xBF\xBF",
                  "\xEF\xB7\x90", "\xFF", "\xE2\x80\xAE", "\xE2\x81\xA6"}) {
                EXPECT_EQ(out.find(left_out), std::string::npos);
            }
            if (std::string(name) != "markup") {
                EXPECT_NE(out.find("a" + kFffd), std::string::npos);
            }
        }
    }
}

TEST(FormatsText, JsonKeepsValidCharactersAndEscapesControls) {
    host::Character character;
    Fill(character, "a\x01\x1f\x7F\xC2\x80\xC2\x9F\xC2\xA0\xEF\xBF\xBE\xE2\x80\xAE\"\\\xFFz");
    const std::string line = host_test::RenderCharacter("json", character, {1, 1});
    const std::string expected =
        "\"a\\u0001\\u001f\\u007f\\u0080\\u009f\xC2\xA0\xEF\xBF\xBE\xE2\x80\xAE\\\"\\\\" + kFffd +
        "z\"";
    EXPECT_NE(line.find("\"class_name\":" + expected), std::string::npos) << line;
    EXPECT_NE(line.find("\"text\":" + expected), std::string::npos) << line;
    const nlohmann::json back = nlohmann::json::parse(line);
    EXPECT_EQ(back["title"],
              "a\x01\x1f\x7F\xC2\x80\xC2\x9F\xC2\xA0\xEF\xBF\xBE\xE2\x80\xAE\"\\" + kFffd + "z");
}

// The hooks a rules file fills: its labels reach every format through the view, and its name
// and digest stand in the run's headings.
TEST(FormatsHooks, LabelsAndTheRulesNameReachTheOutput) {
    host::Labels labels = host::rules::StandInLabels();
    labels.field[0] = "Might";
    labels.notes = "Lore";
    host::Character character;
    character.kind = host::Kind::human;
    host::RunInfo run;
    run.kind = host::Kind::human;
    run.seed = 3;
    run.count = 1;
    run.labels = &labels;
    run.rules = "house.toml 1a2b";
    for (const host::FormatEntry& entry : host::Formats()) {
        const std::string format = entry.name;
        if (format == "csv" || format == "json") continue;  // they keep the keys
        const std::unique_ptr<host::Format> f = entry.cards();
        std::string out;
        f->Begin(run, out);
        host::CharacterView view(labels);
        view.Show(character.record, character.kind, {3, 1});
        f->Character(view, out);
        EXPECT_NE(out.find("Might"), std::string::npos) << format;
        // "Attribute 1" stands only in the names of its bonuses, which keep their labels.
        std::size_t plain = 0, bonus = 0;
        for (std::size_t at = out.find("Attribute 1"); at != std::string::npos;
             at = out.find("Attribute 1", at + 1)) {
            ++plain;
            bonus += out.compare(at, 17, "Attribute 1 bonus") == 0;
        }
        EXPECT_EQ(plain, bonus) << format;
    }
    host::Stats stats;
    host::AddValue(stats.fields[0], 4);
    host::AddValue(stats.fields[host::kStatFields - 1], 2);
    std::string text, page, json;
    host::AppendTextSummary(text, stats, run);
    host::AppendSummaryPage(page, stats, run);
    host::AppendJsonSummary(json, stats, run);
    EXPECT_EQ(text.rfind("0 x human, seed 3, rules house.toml 1a2b\n", 0), 0u) << text;
    EXPECT_NE(text.find("\n  Might "), std::string::npos) << text;
    EXPECT_NE(text.find("\n  Lore "), std::string::npos) << text;
    EXPECT_NE(page.find("<h1>Summary of 0 \xc3\x97 human, seed 3, rules house.toml 1a2b</h1>"),
              std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(json)["rules"], "house.toml 1a2b");
}

// The text summary's numbers stay in their columns whatever the labels' lengths: a label past
// the least width, or of several bytes a character, widens the label column for every row.
TEST(FormatsHooks, TextSummaryColumnsFollowTheWidestLabel) {
    host::Labels labels = host::rules::StandInLabels();
    labels.field[0] = "A label of thirty-two characters";
    labels.field[1] = "\xc3\x9c\xc3\x9c";  // two characters, four bytes
    host::RunInfo run;
    run.kind = host::Kind::human;
    run.seed = 3;
    run.labels = &labels;
    host::Stats stats;
    host::AddValue(stats.fields[0], 12);
    host::AddValue(stats.fields[1], 7);
    host::AddValue(stats.fields[2], 10);  // a default label, shorter than the least width
    std::string text;
    host::AppendTextSummary(text, stats, run);
    // Every row's mean has its decimal point in one column, three before the header's "mean" ends.
    const std::size_t fields = text.find("\nFields");
    ASSERT_NE(fields, std::string::npos) << text;
    const std::size_t header_end = text.find('\n', fields + 1);
    const std::string_view header =
        std::string_view(text).substr(fields + 1, header_end - fields - 1);
    const std::size_t point = header.find("mean") + 4 - 3;
    std::size_t rows = 0;
    for (std::size_t at = header_end + 1; at < text.size(); ++rows) {
        const std::size_t end = text.find('\n', at);
        const std::string_view line = std::string_view(text).substr(at, end - at);
        EXPECT_EQ(host::TextColumns(line.substr(0, line.find('.'))), point) << line;
        at = end + 1;
    }
    EXPECT_EQ(rows, 3u) << text;
}

// The summary's JSON read back (csv_check.py reads its CSV back against it).
TEST(SummaryForms, JsonReadsBackWholeBinsAndExtremes) {
    const host_test::Result json_run = host_test::RunVarnsRoll(
        {"monster", "--stats", "-n", "300", "--seed", "4", "--class", "mage", "--json"});
    ASSERT_EQ(json_run.status, 0) << json_run.err;
    const nlohmann::json summary = nlohmann::json::parse(json_run.out);
    EXPECT_EQ(summary["seed"], 4);
    EXPECT_EQ(summary["kind"], "monster");
    EXPECT_EQ(summary["class"], "Monstrous Intelligent Psionic Mage");
    EXPECT_EQ(summary["count"], 300);
    ASSERT_EQ(summary["classes"].size(), 1u);
    EXPECT_EQ(summary["classes"][0]["title"], "Monstrous Intelligent Psionic Mage");
    EXPECT_EQ(summary["classes"][0]["count"], 300);

    std::vector<std::string> names;
    for (std::size_t i = 0; i < summary["fields"].size(); ++i) {
        const nlohmann::json& field = summary["fields"][i];
        SCOPED_TRACE(field["name"].get<std::string>());
        names.push_back(field["name"]);
        std::int64_t count = 0;
        const nlohmann::json& bins = field["bins"];
        ASSERT_FALSE(bins.empty());
        EXPECT_EQ(bins.front()["lower"], field["min"]);
        EXPECT_EQ(bins.back()["upper"], field["max"]);
        for (std::size_t b = 0; b < bins.size(); ++b) {
            count += bins[b]["count"].get<std::int64_t>();
            if (b > 0) {
                EXPECT_EQ(bins[b]["lower"], bins[b - 1]["upper"].get<std::int64_t>() + 1);
            }
        }
        EXPECT_EQ(count, 300);
        EXPECT_GE(field["mean"].get<double>(), field["min"].get<double>());
        EXPECT_LE(field["mean"].get<double>(), field["max"].get<double>());
    }
    // The fields a monster writes and the note count; nothing a monster never writes.
    EXPECT_EQ(names.front(), "attribute_1");
    EXPECT_EQ(names.back(), "note_count");
    EXPECT_EQ(std::count(names.begin(), names.end(), "vitality"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "structure_points"), 0);
    EXPECT_EQ(names.size(), 30u);

    const nlohmann::json unfiltered = nlohmann::json::parse(
        host_test::RunVarnsRoll({"human", "--stats", "-n", "20", "--format", "json"}).out);
    EXPECT_TRUE(unfiltered["class"].is_null());
}

}  // namespace
