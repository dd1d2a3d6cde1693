// The HTML cards and summary page, built from records filled by hand: hostile texts stay text,
// each kind shows its own fields, notes of one title are grouped, the summary's bars add up; and
// varns-roll's html format end to end. (tests/browser renders the pages.)
#include "host/formats/html.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/formats/formats.h"
#include "host/formats/summary.h"
#include "host/rules/rules.h"
#include "host/run/character.h"
#include "host/view/text.h"
#include "tests/host/render.h"
#include "tests/host/run.h"

namespace {

// Links notes of (title, text) onto the character, in order.
void SetNotes(host::Character& character,
              const std::vector<std::pair<std::string, std::string>>& notes) {
    SpecNode** tail = &character.record.notes;
    for (const auto& [title, text] : notes) {
        auto* node = new SpecNode{};
        std::memcpy(node->data.title, title.data(),
                    std::min(title.size(), sizeof node->data.title));
        std::memcpy(node->data.text, text.data(), std::min(text.size(), sizeof node->data.text));
        *tail = node;
        tail = &node->next;
    }
}

using host_test::Count;

std::string Repeat(const std::string& text, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += text;
    return out;
}

const std::string kReplacement = "\xef\xbf\xbd";  // U+FFFD

// The summary page of `stats` for a run of `kind` with `seed`.
std::string Page(const host::Stats& stats, host::Kind kind, std::uint32_t seed) {
    host::RunInfo run;
    run.kind = kind;
    run.seed = seed;
    std::string page;
    host::AppendSummaryPage(page, stats, run);
    return page;
}

// A rules library's texts with markup, entities, quotes, control and invalid bytes, in the class
// title, a note title and a note text, and texts that fill their fields without a NUL.
TEST(HtmlCard, HostileTextsAreEscapedAndMadeValid) {
    host::Character character;
    character.kind = host::Kind::monster;
    const std::string hostile = "<script>alert(\"x\")</script> & &amp; 'q' \x01\x1b[2J\xff\xc0\xaf";
    std::memcpy(character.record.class_name, hostile.data(), hostile.size());
    SetNotes(character,
             {{"<b>Magic</b>\x7f\"", hostile}, {std::string(16, '<'), std::string(256, '&')}});

    const std::string card = host_test::RenderCharacter("html", character, {11, 1});
    EXPECT_EQ(card.find("<script"), std::string::npos);
    EXPECT_EQ(card.find("<b>"), std::string::npos);
    const std::string escaped =
        "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &amp;amp; "
        "&#39;q&#39; " +
        Repeat(kReplacement, 2) + "[2J" + Repeat(kReplacement, 3);
    EXPECT_NE(card.find("<p class=\"class\">" + escaped + "</p>"), std::string::npos) << card;
    EXPECT_NE(card.find("<dd>" + escaped + "</dd>"), std::string::npos) << card;
    EXPECT_NE(card.find("<dt>&lt;b&gt;Magic&lt;/b&gt;" + kReplacement + "&quot;</dt>"),
              std::string::npos);
    EXPECT_NE(card.find("<dt>" + Repeat("&lt;", 16) + "</dt><dd>" + Repeat("&amp;", 256) + "</dd>"),
              std::string::npos);

    // Apart from its line breaks, the card is valid UTF-8 without a control character.
    std::string flat = card;
    std::erase(flat, '\n');
    EXPECT_EQ(host::MakeText(flat, host::TextForm::readable), flat);
}

// Each kind shows the fields its call writes, and no others; the bonus inputs only when one is
// set.
TEST(HtmlCard, ShowsTheFieldsItsKindWrites) {
    struct Case {
        host::Kind kind;
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
    };
    const Case cases[] = {
        {host::Kind::human,
         {"Simple Human", "Speed", "Ember", "Focus", "Vitality", "Size", "Mind ward"},
         {"Hide", "Ferocity", "Attacks", "Structure", "Bonus inputs"}},
        {host::Kind::predator,
         {"Random Predator", "Fortune", "Hide", "Ferocity", "Attacks", "Size"},
         {"Vitality", "Mind ward", "Structure"}},
        {host::Kind::monster,
         {"Hide", "Ferocity", "Attacks", "Mind ward"},
         {"Vitality", "Structure"}},
    };
    for (const Case& c : cases) {
        host::Character character;
        character.kind = c.kind;
        if (c.kind == host::Kind::monster) std::strcpy(character.record.class_name, "Odd One");
        const std::string card = host_test::RenderCharacter("html", character, {4294967295u, 12});
        EXPECT_NE(card.find("seed 4294967295, #12"), std::string::npos);
        for (const std::string& label : c.shown) {
            EXPECT_NE(card.find(">" + label + "<"), std::string::npos)
                << host::KindName(c.kind) << ": " << label;
        }
        for (const std::string& label : c.hidden) {
            EXPECT_EQ(card.find(label), std::string::npos)
                << host::KindName(c.kind) << ": " << label;
        }
        // The bonuses, all 0, as a stat block says it.
        EXPECT_NE(card.find("Bonuses:</span> none</p>"), std::string::npos);
    }

    host::Character character;
    character.kind = host::Kind::human;
    character.record.bonus_input_b = -2147483647 - 1;
    EXPECT_NE(host_test::RenderCharacter("html", character, {1, 1})
                  .find("Bonus inputs: a 0, b -2147483648"),
              std::string::npos);
}

// Numbers never break across lines: wide ones get wider cells, and every value is still there
// (the bonus blocks as grids, --all-fields).
TEST(HtmlCard, WideNumbersGetWiderCells) {
    host::Character character;
    character.kind = host::Kind::monster;
    host::Labels all = host::rules::StandInLabels();
    all.all_fields = true;
    const std::string narrow = host_test::RenderCharacter("html", character, {1, 1}, &all);
    EXPECT_NE(narrow.find("minmax(3.6em, 1fr)"), std::string::npos);  // the narrowest cells

    character.record.attributes[6] = -2147483647 - 1;
    for (int& bonus : character.record.extra_bonuses)
        bonus = -2147483647 - 1;
    const std::string wide = host_test::RenderCharacter("html", character, {1, 1}, &all);
    EXPECT_NE(wide.find("minmax(8.4em, 1fr)"), std::string::npos);  // cells as wide as the value
    const std::string extra = wide.substr(wide.find("Score bonuses"));
    EXPECT_EQ(Count(extra, "<dd>-2147483648</dd>"), 9u);  // the extra bonuses, cells as wide
    EXPECT_EQ(Count(wide, "<dd>-2147483648</dd>"), 10u);
}

// A label breaks only at its spaces: its cell is as wide as its widest word, and a word wider
// than two cells gives its cell a row of its own, on a card as long as its text and on one of
// a size; a word wider than the whole card, and only such a word, may break.
TEST(HtmlCard, LabelsNeverBreakInsideAWord) {
    host::Character character;
    character.kind = host::Kind::human;
    host::Labels labels = host::rules::StandInLabels();
    const host::FieldSpec& speed = *host::FindField("speed");
    const host::FieldSpec& ppe = *host::FindField("ppe");
    const host::FieldSpec& size = *host::FindField("size");
    labels.field[speed.id] = "Toughness";
    labels.field[ppe.id] = "Unbreakablewordofthirtytwobytes!";  // 32 bytes
    const std::string widest(32, 'W');                          // wider than a poker card
    labels.field[size.id] = widest;
    for (host::CardSize card : {host::CardSize::flow, host::CardSize::poker}) {
        host::RunInfo run = host_test::RunOf(character, {1, 1});
        run.labels = &labels;
        run.card = card;
        const std::string page = host_test::RenderWith("html", character, {1, 1}, run, &labels);
        SCOPED_TRACE(host::CardSizeOf(card).name);
        EXPECT_NE(page.find("overflow-wrap: normal"), std::string::npos);
        const std::size_t tough = page.find(">Toughness</dt>");
        ASSERT_NE(tough, std::string::npos);
        EXPECT_EQ(page.rfind("<div><dt", tough), page.rfind("<div", tough));  // not wide
        const std::size_t unbreakable = page.find(">Unbreakablewordofthirtytwobytes!</dt>");
        ASSERT_NE(unbreakable, std::string::npos);
        EXPECT_EQ(page.rfind("<div class=\"wide\"><dt", unbreakable),
                  page.rfind("<div", unbreakable));
        EXPECT_EQ(Count(page, "class=\"wide breaks\""), card == host::CardSize::poker ? 1u : 0u);
    }
}

// Room to write: boxes to mark each tallied field that the kind has (one a point up to 30, else
// one box for the number), a ruled line for a note without text, ruled lines under the notes,
// with or without a rules file; the rules file's name in the card's footer, not its heading.
TEST(HtmlCard, HasRoomToWrite) {
    struct Case {
        host::Kind kind;
        int points;  // vitality or MDC
        std::size_t boxes;
        std::size_t write_boxes;
    };
    const Case cases[] = {
        {host::Kind::human, 12, 12, 0}, {host::Kind::human, 30, 30, 0},
        {host::Kind::human, 31, 0, 1},  {host::Kind::human, 0, 0, 1},
        {host::Kind::monster, 7, 7, 0}, {host::Kind::predator, 120, 0, 1},
    };
    for (const Case& c : cases) {
        host::Character character;
        character.kind = c.kind;
        (c.kind == host::Kind::human ? character.record.vitality : character.record.mdc) = c.points;
        SetNotes(character, {{"Type", "Beast"}, {"Skills", ""}});
        const std::string card = host_test::RenderCharacter("html", character, {1, 1});
        SCOPED_TRACE(std::string(host::KindName(c.kind)) + " " + std::to_string(c.points));
        const host::FieldSpec& tallied =
            *host::FindField(c.kind == host::Kind::human ? "vitality" : "mdc");
        const std::string heading(host::rules::StandInLabels().field[tallied.id]);
        EXPECT_NE(card.find("<div class=\"tally\"><h3>" + heading + "</h3>"), std::string::npos);
        EXPECT_EQ(Count(card, "<div class=\"tally\">"), 1u);  // structure points: no kind's
        EXPECT_EQ(Count(card, "<span></span>") - Count(card, "<div class=\"ruled\">"), c.boxes);
        EXPECT_EQ(Count(card, "<span class=\"write\"></span>"), c.write_boxes);
        EXPECT_NE(card.find("<dt>Skills</dt><dd class=\"fill\"></dd>"), std::string::npos);
        EXPECT_NE(card.find("<div class=\"ruled\"><span></span></div>"), std::string::npos);
        EXPECT_EQ(card.find("<footer"), std::string::npos);
    }

    host::Character character;
    character.kind = host::Kind::monster;
    host::RunInfo run = host_test::RunOf(character, {7, 1});
    run.rules = "ashfall.toml 31578562a978";
    const std::string page = host_test::RenderWith("html", character, {7, 1}, run);
    EXPECT_NE(page.find("<p class=\"seed\">seed 7, #1</p></header>"), std::string::npos);
    EXPECT_NE(page.find("<footer class=\"rules-file\">rules ashfall.toml 31578562a978</footer>"),
              std::string::npos);
    EXPECT_EQ(page.find("<h1>1 monster, seed 7, rules"), std::string::npos);
}

// Cards of a size: sheets of as many as a page holds with cut marks, and a character whose text
// does not fit one card goes on to more of the same size, each saying which it is, every note
// text whole across them.
TEST(HtmlCard, SizedCardsFillSheetsAndContinue) {
    host::Character character;
    character.kind = host::Kind::monster;
    std::vector<std::pair<std::string, std::string>> notes;
    std::string all;
    for (int i = 0; i < 12; ++i) {
        std::string text;
        for (int w = 0; w < 20; ++w)
            text += "word" + std::to_string(i) + "x" + std::to_string(w) + " ";
        text.pop_back();
        all += text;
        notes.emplace_back("Note " + std::to_string(i), text);
    }
    SetNotes(character, notes);
    struct Case {
        host::CardSize card;
        host::Paper paper;
        std::size_t across, down;
    };
    const Case cases[] = {
        {host::CardSize::poker, host::Paper::a4, 3, 3},
        {host::CardSize::poker, host::Paper::letter, 3, 3},
        {host::CardSize::index3x5, host::Paper::a4, 1, 3},
        {host::CardSize::index4x6, host::Paper::letter, 1, 2},
    };
    for (const Case& c : cases) {
        host::RunInfo run = host_test::RunOf(character, {5, 1});
        run.card = c.card;
        run.paper = c.paper;
        run.count = 2;
        const std::string page = host_test::RenderWith("html", character, {5, 1}, run, nullptr, 2);
        SCOPED_TRACE(host::CardSizeOf(c.card).name);
        EXPECT_NE(page.find(fmt::format("grid-template-columns: repeat({}, ", c.across)),
                  std::string::npos);
        EXPECT_NE(page.find(fmt::format("size: {}; margin: 0;", host::PaperOf(c.paper).css)),
                  std::string::npos);
        const std::size_t cards = Count(page, "<article class=\"card sized\">");
        ASSERT_GE(cards, 4u);  // two characters, each on more than one card
        const std::size_t each = cards / 2;
        EXPECT_NE(page.find(fmt::format(",<span class=\"part\"> {} of {}</span></h2>", each, each)),
                  std::string::npos);
        EXPECT_EQ(Count(page, "<section class=\"sheet\">"),
                  (cards + c.across * c.down - 1) / (c.across * c.down));
        EXPECT_EQ(Count(page, "<svg class=\"marks\""), Count(page, "<section class=\"sheet\">"));
        // Every word of every note, in order, on the first character's cards.
        std::string shown;
        const std::string starts = fmt::format("> 1 of {}", each);
        const std::string first = page.substr(0, page.find(starts, page.find(starts) + 1));
        std::size_t at = 0;
        while ((at = first.find("<dd>word", at)) != std::string::npos) {
            const std::size_t end = first.find("</dd>", at);
            shown += first.substr(at + 4, end - at - 4);
            at = end;
        }
        EXPECT_EQ(shown, all);
    }
}

// Every note of a title stands under one heading, where the title first comes; a note without
// text shows its title and a ruled line to write on.
TEST(HtmlCard, GroupsTheNotesOfATitleUnderOneHeading) {
    host::Character character;
    character.kind = host::Kind::predator;
    SetNotes(character, {{"Type", "Beast"},
                         {"Magic", "One"},
                         {"Magic", "Two"},
                         {"Magic", "Three"},
                         {"Food", "Fish"},
                         {"Magic", "Four"},
                         {"Skills", ""}});
    const std::string card = host_test::RenderCharacter("html", character, {3, 2});
    EXPECT_NE(card.find("Notes (7)"), std::string::npos);
    EXPECT_NE(card.find("<div><dt>Type</dt><dd>Beast</dd></div>\n"
                        "<div><dt>Magic</dt><dd>One</dd><dd>Two</dd><dd>Three</dd><dd>Four</dd>"
                        "</div>\n"
                        "<div><dt>Food</dt><dd>Fish</dd></div>\n"
                        "<div><dt>Skills</dt><dd class=\"fill\"></dd></div>\n</dl>"),
              std::string::npos)
        << card;
}

TEST(HtmlPage, IsOneSelfContainedDocument) {
    host::RunInfo run;
    run.kind = host::Kind::monster;
    run.seed = 7;
    run.count = 2;
    const std::unique_ptr<host::Format> html = host::FindFormat("html")->cards();
    std::string page;
    html->Begin(run, page);
    html->End(run, true, page);
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_NE(page.find("<meta charset=\"utf-8\"/>"), std::string::npos);
    EXPECT_NE(page.find("<title>2 monsters, seed 7</title>"), std::string::npos);
    for (const char* outside : {"<script", "<link", "@import", "@font-face",
                                "src=", "href=", "http:", "https:", "url("}) {
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    }
    EXPECT_NE(page.find("break-inside: avoid"), std::string::npos);
    EXPECT_NE(page.find("@page"), std::string::npos);
}

// The summary page: axis values and bar counts follow the counts, class names are escaped in
// the SVG too, and only the fields that the kind writes are drawn.
TEST(HtmlStats, BarsAndAxesFollowTheCounts) {
    host::Stats stats;
    stats.characters = 4;
    stats.classes = {{"A <&> class", 3}, {"Other", 1}};
    for (int v : {2, 2, 3, 40})
        host::AddValue(stats.fields[0], v);  // 39 values into 24 bins
    for (int v : {7, 7, 7, 7}) {
        host::AddValue(stats.fields[1], v);
        host::AddValue(stats.fields[11], 0);  // Vitality: a human's, not a monster's
    }
    ASSERT_EQ(host::StatLabel(host::rules::StandInLabels(), 11), "Vitality");
    EXPECT_NE(Page(stats, host::Kind::human, 0).find("<b>Vitality</b>"), std::string::npos);

    const std::string page = Page(stats, host::Kind::monster, 9);
    EXPECT_EQ(page.find("Vitality"), std::string::npos);
    EXPECT_NE(page.find("<title>Summary of 4 \xc3\x97 monster, seed 9</title>"), std::string::npos);
    EXPECT_NE(page.find(">A &lt;&amp;&gt; class</text>"), std::string::npos);
    EXPECT_NE(page.find(">3 (75.0%)</text>"), std::string::npos);
    EXPECT_NE(page.find(">1 (25.0%)</text>"), std::string::npos);
    EXPECT_EQ(page.find("<svg", page.find("Psionic points")), std::string::npos)
        << "a field without values gets no chart";
    EXPECT_EQ(Count(page, "<svg"), 3u);

    EXPECT_NE(page.find("<b>Attribute 1</b> min 2, mean 11.75, max 40"), std::string::npos);
    EXPECT_NE(page.find("<title>2\xe2\x80\x93"
                        "3: 3</title>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<title>38\xe2\x80\x93"
                        "39: 0</title>"),
              std::string::npos);
    EXPECT_NE(page.find("<title>40: 1</title>"), std::string::npos);
    EXPECT_EQ(Count(page.substr(0, page.find("Attribute 2")), "<rect"), 24u + 2 * 2);

    EXPECT_NE(page.find("<b>Attribute 2</b> min 7, mean 7.00, max 7"), std::string::npos);
    EXPECT_NE(page.find("<title>7: 4</title>"), std::string::npos);

    // The value axis: the ends of a wide histogram, each value of a narrow one.
    auto figure = [](const std::string& html, const std::string& label) {
        const std::size_t start = html.find("<b>" + label + "</b>");
        return html.substr(start, html.find("</figure>", start) - start);
    };
    const std::string wide = figure(page, "Attribute 1");
    EXPECT_NE(wide.find("\"start\" font-size=\"11\">2</text>"), std::string::npos);
    EXPECT_NE(wide.find("\"end\" font-size=\"11\">40</text>"), std::string::npos);
    EXPECT_EQ(Count(wide, "\"middle\""), 0u);
    for (int v : {0, 2})
        host::AddValue(stats.fields[2], v);
    const std::string narrow = figure(Page(stats, host::Kind::monster, 0), "Attribute 3");
    EXPECT_EQ(Count(narrow, "\"middle\""), 3u);
    for (const char* value : {"0", "1", "2"}) {
        EXPECT_NE(narrow.find(std::string("\"middle\" font-size=\"11\">") + value + "</text>"),
                  std::string::npos)
            << value;
    }
}

// varns-roll end to end: the page whole and the same for one seed, and the summary page.
TEST(VarnsRollHtml, WritesOnePageAndTheSummaryPage) {
    using host_test::RunVarnsRoll;
    const host_test::Result cards =
        RunVarnsRoll({"monster", "-n", "3", "--seed", "4", "--format", "html"});
    ASSERT_EQ(cards.status, 0) << cards.err;
    EXPECT_EQ(cards.out.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_EQ(Count(cards.out, "<article class=\"card\">"), 3u);
    EXPECT_NE(cards.out.find("<p class=\"seed\">seed 4, #3</p>"), std::string::npos);
    EXPECT_EQ(cards.out.substr(cards.out.size() - 8), "</html>\n");
    EXPECT_EQ(RunVarnsRoll({"monster", "-n", "3", "--seed", "4", "--format", "html"}).out,
              cards.out);

    const host_test::Result stats =
        RunVarnsRoll({"human", "--stats", "-n", "50", "--seed", "4", "--format", "html"});
    ASSERT_EQ(stats.status, 0) << stats.err;
    EXPECT_NE(stats.out.find("<title>Summary of 50 \xc3\x97 human, seed 4</title>"),
              std::string::npos);
    EXPECT_NE(stats.out.find("<b>Vitality</b>"), std::string::npos);
    EXPECT_EQ(stats.out.find("<b>MDC</b>"), std::string::npos);

    // Markdown alone has no summary form.
    const host_test::Result refused = RunVarnsRoll({"--stats", "--format", "markdown"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--format markdown"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
}

}  // namespace
