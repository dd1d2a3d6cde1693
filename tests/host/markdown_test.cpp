// Markdown that reads raw: every note text of the built-in tables and of a hostile rules file,
// rendered by GitHub's renderer (cmark-gfm with its tables, autolinks, strikethrough and tag
// filter) and as plain CommonMark (cmark-gfm without them), comes out as the text itself; and
// no backslash in the file is one that changes nothing (the line rendered without it renders
// the same in both readings).
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "host/formats/markdown_text.h"
#include "host/rules/rules.h"
#include "host/view/text.h"
#include "render.h"
#include "run.h"

#ifdef CMARK_GFM
namespace {

using Row = std::pair<std::string, std::string>;  // title, text

const std::string kSource = std::string(EXPECTED_DIR) + "/../markdown_hostile.toml";

std::vector<Row> RowsOf(const std::string& contents, const std::string& name) {
    const host::rules::Loaded loaded = host::rules::LoadRules(contents, name);
    EXPECT_TRUE(loaded.ok) << (loaded.errors.empty() ? "" : loaded.errors[0]);
    std::vector<Row> rows;
    for (const host::rules::Table& table : loaded.rules.tables)
        for (const host::rules::Row& row : table.rows)
            rows.emplace_back(row.title, row.text);
    return rows;
}

// What a rules library without the file's checks may hand over: notes without a title, whose
// text starts the list item's block.
const std::vector<Row> kUntitled = {
    {"", "# not a heading"},
    {"", "- dash"},
    {"", "+ plus"},
    {"", "1. one"},
    {"", "12) twelve"},
    {"", "> quote"},
    {"", "---"},
    {"", "* * *"},
    {"", "```"},
    {"", "~~~ tildes"},
    {"", "[ref]: /url"},
    {"", "<div>"},
    {"", "plain words"},
    {"", "#hashtag"},
    {"", "-5 degrees"},
    {"", "2024. A year"},
};

// The two readings of a Markdown file: GitHub's and plain CommonMark's.
enum Reading { kGithub, kPlain };
constexpr Reading kReadings[] = {kGithub, kPlain};

// Runs cmark-gfm on `markdown`, as `reading` reads it.
std::string Render(const std::string& markdown, Reading reading = kGithub) {
    const std::string file = host_test::TempPath("notes.md");
    std::ofstream(file, std::ios::binary) << markdown;
    const host_test::Result html = host_test::RunShell(
        reading == kGithub ? host_test::GithubMarkdown(file) : host_test::PlainMarkdown(file));
    std::remove(file.c_str());
    EXPECT_EQ(html.status, 0) << html.err;
    return html.out;
}

// Each line as a document of its own, rendered at once: separated by a paragraph of a word of
// its own, which ends a list.
std::vector<std::string> RenderEach(const std::vector<std::string>& lines, Reading reading) {
    const std::string separator = "Separator4a7d1c";
    std::string document;
    for (const std::string& line : lines)
        document += line + "\n\n" + separator + "\n\n";
    const std::string html = Render(document, reading);
    const std::string rendered = "<p>" + separator + "</p>\n";
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (std::size_t end; (end = html.find(rendered, at)) != std::string::npos;
         at = end + rendered.size())
        parts.push_back(html.substr(at, end - at));
    return parts;
}

std::string Html(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string WithoutJoiners(std::string text) {
    for (std::size_t at; (at = text.find("\xE2\x81\xA0")) != std::string::npos;)
        text.erase(at, 3);
    return text;
}

// The note line of each row, each the one note of a character of its own (notes that share a
// title would share one item).
std::vector<std::string> NoteLines(const std::vector<Row>& rows) {
    std::vector<std::string> lines;
    for (const auto& [title, text] : rows) {
        host::Character character;
        character.kind = host::Kind::monster;
        auto* node = new SpecNode{};
        std::memcpy(node->data.title, title.data(),
                    std::min(title.size(), sizeof node->data.title - 1));
        std::memcpy(node->data.text, text.data(),
                    std::min(text.size(), sizeof node->data.text - 1));
        character.record.notes = node;
        for (const std::string& line :
             host_test::Lines(host_test::RenderCharacter("markdown", character, {1, 1}))) {
            if (line == "### Details") break;  // the notes' items only
            if (line.rfind("- ", 0) == 0) lines.push_back(line);
        }
    }
    return lines;
}

// Each rendered line is its note as written: the title in bold, then the text read once (the
// word joiners after an address's '@' aside).
void ExpectEachAsWritten(const std::vector<Row>& rows, const std::vector<std::string>& lines,
                         const std::vector<std::string>& rendered) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& [title, text] = rows[i];
        const std::string shown_title(host::TrimMarkdownSpace(title));
        std::deque<std::string> made;
        const std::string shown_text(host::TrimMarkdownSpace(host::ReadOnce(title, text, made)));
        const std::string item = shown_title.empty()
                                     ? Html(shown_text)
                                     : "<strong>" + Html(shown_title) + ":</strong>" +
                                           (shown_text.empty() ? "" : " " + Html(shown_text));
        EXPECT_EQ(WithoutJoiners(rendered[i]), "<ul>\n<li>" + item + "</li>\n</ul>\n")
            << "source: " << title << " | " << text << "\nline: " << lines[i];
    }
}

TEST(MarkdownRaw, EveryNoteTextRendersAsItselfWithNoBackslashThatChangesNothing) {
    std::vector<Row> rows = RowsOf(host::rules::PrintBuiltInRules(), "built-in");
    const std::size_t built_in = rows.size();
    ASSERT_GT(built_in, 200u);
    const std::vector<Row> hostile = RowsOf(host_test::ReadFile(kSource), kSource);
    ASSERT_GT(hostile.size(), 20u);
    rows.insert(rows.end(), hostile.begin(), hostile.end());
    rows.insert(rows.end(), kUntitled.begin(), kUntitled.end());

    const std::vector<std::string> lines = NoteLines(rows);
    ASSERT_EQ(lines.size(), rows.size());

    // Each line without one of its escapes, where it has one: a backslash before ASCII
    // punctuation, as CommonMark reads it.
    std::vector<std::string> variants;
    std::vector<std::size_t> of;  // the line of each variant
    std::size_t built_in_escapes = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        for (std::size_t at = 0; at + 1 < line.size(); ++at) {
            if (line[at] != '\\' || !std::ispunct(static_cast<unsigned char>(line[at + 1])))
                continue;
            variants.push_back(line.substr(0, at) + line.substr(at + 1));
            of.push_back(i);
            built_in_escapes += i < built_in;
            ++at;  // the escaped character
        }
    }
    // Whether each variant renders otherwise than its line, in either reading.
    std::vector<bool> changes(variants.size(), false);
    for (const Reading reading : kReadings) {
        const std::vector<std::string> rendered = RenderEach(lines, reading);
        ASSERT_EQ(rendered.size(), lines.size());
        ExpectEachAsWritten(rows, lines, rendered);
        const std::vector<std::string> changed = RenderEach(variants, reading);
        ASSERT_EQ(changed.size(), variants.size());
        for (std::size_t v = 0; v < variants.size(); ++v)
            changes[v] = changes[v] || changed[v] != rendered[of[v]];
    }
    for (std::size_t v = 0; v < variants.size(); ++v) {
        EXPECT_TRUE(changes[v]) << "a backslash that changes nothing in\n"
                                << lines[of[v]] << "\nwithout it: " << variants[v];
    }
    // The built-in texts are plain words and numbers: hardly any needs an escape.
    EXPECT_LE(built_in_escapes, 2u);
}

// Texts made at random of the pieces that Markdown gives meaning to, in every order: each renders
// as written.
TEST(MarkdownRaw, RandomTextsOfMarkdownsPiecesRenderAsWritten) {
    const std::vector<std::string> pieces = {
        "a", "b", " ", " ", "*", "**",   "_",       "~",     "`",     "[",   "]",       "(",
        ")", "<", ">", "&", "#", ";",    "|",       "\\",    "!",     "@",   ":",       ".",
        "/", "-", "+", "=", "1", "www.", "http://", "a@b.c", "&amp;", "<b>", "\xC2\xA0"};
    std::mt19937 random(20241225);
    auto text = [&](std::size_t most) {
        std::string made;
        const std::size_t count = 1 + random() % 12;
        for (std::size_t i = 0; i < count; ++i)
            made += pieces[random() % pieces.size()];
        return made.substr(0, most);
    };
    std::vector<Row> rows;
    for (int i = 0; i < 3000; ++i) {
        std::string title = i % 5 == 0 ? "" : text(15);
        // A piece cut inside a character would be replaced: cut at whole characters only.
        while (!title.empty() && (static_cast<unsigned char>(title.back()) & 0xC0) == 0xC0)
            title.pop_back();
        const std::string body = text(255);
        if (host::TrimMarkdownSpace(title).empty() && host::TrimMarkdownSpace(body).empty())
            continue;
        rows.emplace_back(title, body);
    }
    const std::vector<std::string> lines = NoteLines(rows);
    ASSERT_EQ(lines.size(), rows.size());
    for (const Reading reading : kReadings) {
        const std::vector<std::string> rendered = RenderEach(lines, reading);
        ASSERT_EQ(rendered.size(), lines.size());
        ExpectEachAsWritten(rows, lines, rendered);
    }
}

// The labels stand in table cells: a '|' is escaped there, and each renders as itself.
TEST(MarkdownRaw, LabelsRenderAsThemselvesInTheirTableCells) {
    const host_test::Result made = host_test::RunVarnsRoll(
        {"monster", "--rules", kSource, "--seed", "3", "--format", "markdown"});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string html = Render(made.out);
    for (const char* label : {"*Might*", "Wit | Guile", "_Grace_", "_J_~x", "Pace`s", "PPE\\"}) {
        EXPECT_NE(html.find("<th align=\"right\">" + Html(label) + "</th>"), std::string::npos)
            << label << "\n"
            << made.out;
    }
    // As plain CommonMark, without tables, each label stands in its row's text, as itself.
    const std::string plain = Render(made.out, kPlain);
    for (const char* label : {"*Might*", "Wit | Guile", "_Grace_", "_J_~x", "Pace`s", "PPE\\"})
        EXPECT_NE(plain.find("| " + Html(label) + " |"), std::string::npos) << label << "\n"
                                                                            << plain;
    for (const char* made_by_text : {"<em>", "<code>", "<del>"})
        EXPECT_EQ(plain.find(made_by_text), std::string::npos) << made_by_text << "\n" << plain;
    // The bonuses named on a line under their label, each label as itself.
    EXPECT_NE(html.find("<p><strong>**Knacks**:</strong> Alertness +4 \u00B7 Pounce +1 \u00B7 "
                        "_Grace_ bonus +1"),
              std::string::npos)
        << html;
    // One table a group: the eight attributes in one row, then the pools and body.
    std::vector<std::string> tables;
    for (std::size_t at = html.find("<table>"); at != std::string::npos;
         at = html.find("<table>", at + 1))
        tables.push_back(html.substr(at, html.find("</table>", at) - at));
    ASSERT_EQ(tables.size(), 3u);
    auto cells = [](const std::string& table, const std::string& cell) {
        std::size_t n = 0;
        for (std::size_t at = table.find(cell); at != std::string::npos;
             at = table.find(cell, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(cells(tables[0], "<th "), 8u);
    EXPECT_EQ(cells(tables[0], "<td "), 8u);
    EXPECT_EQ(cells(tables[1], "<th "), 3u) << "a monster's PPE, psionic points and MDC";
}

}  // namespace
#endif
