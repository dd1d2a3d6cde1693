#include "host/formats/html.h"

#include <algorithm>
#include <array>
#include <vector>

#include "host/catalog/formats.h"
#include "host/formats/format.h"
#include "host/formats/write.h"

namespace host {
namespace {

// Shared by both pages. Plain CSS without '<' or '&', so that the page stays well-formed XML.
// Print: black on white, no backgrounds; a card never splits and a page holds two of them.
constexpr std::string_view kStyle = R"css(
html { color: #000; background: #fff; }
body { font: 14px/1.35 "DejaVu Sans", "Liberation Sans", Arial, Helvetica, sans-serif;
       margin: 16px auto; padding: 0 12px; max-width: 62em; }
h1 { font-size: 1.1em; font-weight: normal; margin: 0 0 10px; }
.card { border: 1.5px solid #000; border-radius: 6px; padding: 8px 12px 10px; margin: 0 0 14px;
        break-inside: avoid; page-break-inside: avoid; }
.card header { display: flex; flex-wrap: wrap; justify-content: space-between;
               align-items: baseline; gap: 0 1em; border-bottom: 1.5px solid #000;
               padding-bottom: 3px; margin-bottom: 8px; }
.card h2 { font-size: 1.3em; margin: 0; }
.card .seed { margin: 0; font-size: .85em; font-variant-numeric: tabular-nums; }
.card .sheet { display: grid; grid-template-columns: minmax(0, 23em) minmax(0, 1fr);
               gap: 8px 18px; align-items: start; }
.card h3 { font-size: .7em; letter-spacing: .08em; text-transform: uppercase;
           margin: 6px 0 2px; }
.card .numbers h3:first-child, .card .notes h3:first-child { margin-top: 0; }
.cells { display: grid; grid-template-columns: repeat(4, minmax(0, 1fr)); gap: 3px;
         margin: 0; }
.cells.two { grid-template-columns: repeat(2, minmax(0, 1fr)); }
.cells.flow { display: flex; flex-wrap: wrap; }
.cells.flow div { flex: 1 1 0; min-width: max-content; }
.cells.flow dt { white-space: nowrap; }
.cells div { border: 1px solid #888; border-radius: 3px; padding: 1px 2px 2px;
             text-align: center; }
.cells dt { font-size: .68em; line-height: 1.2; overflow-wrap: anywhere; }
.cells dd { margin: 0; font-size: 1.15em; font-weight: bold; line-height: 1.15;
            font-variant-numeric: tabular-nums; white-space: nowrap; }
table.block { border-collapse: collapse; width: 100%; table-layout: fixed; margin: 0; }
table.block caption { text-align: left; font-size: .7em; font-weight: bold; letter-spacing: .08em;
                      text-transform: uppercase; margin: 6px 0 2px; }
table.block th, table.block td { border: 1px solid #888; text-align: center; padding: 0 1px;
                                 font-variant-numeric: tabular-nums; }
table.block th { font-size: .68em; font-weight: normal; line-height: 1.15;
                 overflow-wrap: anywhere; vertical-align: bottom; }
table.block td { white-space: nowrap; }
table.block td { font-weight: bold; }
.inputs { font-size: .85em; margin: 6px 0 0; }
dl.notes-list { display: grid; grid-template-columns: max-content minmax(0, 1fr); gap: 1px 10px;
                margin: 0; font-size: .95em; }
dl.notes-list dt { grid-column: 1; font-weight: bold; max-width: 11em; overflow-wrap: anywhere; }
dl.notes-list dd { grid-column: 2; margin: 0; overflow-wrap: anywhere; }
.summary .classes { break-inside: avoid; page-break-inside: avoid; }
.summary h2 { font-size: 1.1em; margin: 14px 0 6px; }
.fields { display: grid; grid-template-columns: repeat(auto-fill, minmax(22em, 1fr));
          gap: 10px 18px; }
figure { margin: 0; break-inside: avoid; page-break-inside: avoid; }
figcaption { font-size: .85em; margin-bottom: 2px; }
figcaption b { font-size: 1.05em; }
svg { display: block; width: 100%; height: auto; }
svg text { font-family: inherit; fill: #000; }
@media (max-width: 40em) { .card .sheet { grid-template-columns: minmax(0, 1fr); } }
@page { margin: 12mm; }
@media print {
  body { font-size: 9pt; margin: 0; padding: 0; max-width: none; }
  h1 { font-size: 9pt; margin: 0 0 3mm; }
  .card { margin: 0 0 5mm; border-width: 1pt; }
  .card:nth-of-type(2n) { break-after: page; page-break-after: always; }
  .card:last-of-type { break-after: auto; page-break-after: auto; }
  .summary h2 { font-size: 10pt; }
}
)css";

// Numbers never break across lines, so wide ones get fewer columns. Widths in em of the card's
// font: the numbers column is at most 23em; a bold digit or sign takes about 0.62em.
constexpr double kNumbersWidth = 23.0;
constexpr double kDigitWidth = 0.62;

// The fields of `group` that the kind writes, as labelled cells. The attributes sit in a grid of
// four columns (two when a value is too wide for four); the cells of other groups share their
// row by the width of their contents.
void AppendCells(std::string& out, const CharacterView& view, FieldGroup group,
                 std::string_view heading) {
    const std::span<const FieldSpec* const> fields = KindFields(view.kind(), group);
    if (fields.empty()) return;
    std::size_t widest = 0;
    for (const FieldSpec* field : fields)
        widest = std::max(widest, Digits(view.Value(*field)));
    out += "<h3>";
    out += heading;
    if (group != FieldGroup::attributes) {
        out += "</h3>\n<dl class=\"cells flow\">";
    } else if (static_cast<double>(widest) * kDigitWidth * 1.15 > kNumbersWidth / 4 - 0.6) {
        out += "</h3>\n<dl class=\"cells two\">";
    } else {
        out += "</h3>\n<dl class=\"cells\">";
    }
    for (const FieldSpec* field : fields) {
        out += "<div><dt>";
        AppendHtml(out, view.Label(*field));
        out += "</dt><dd>";
        AppendInt(out, view.Value(*field));
        out += "</dd></div>";
    }
    out += "</dl>\n";
}

// A table row of `cells` between `open` and `close` ("<th>", "</th>"), then `blanks` empty
// ones.
void AppendRow(std::string& out, std::string_view open, std::string_view close,
               std::span<const int> cells, std::size_t blanks) {
    out += "<tr>";
    for (int cell : cells) {
        out += open;
        AppendInt(out, cell);
        out += close;
    }
    for (std::size_t i = 0; i < blanks; ++i) {
        out += open;
        out += close;
    }
    out += "</tr>";
}

// A bonus block as a small table: the labels over their values, all the block's cells in one
// row whatever the labels (a long one breaks over lines inside its cell), more rows only where
// the values are too wide to stand on one line each.
void AppendBlock(std::string& out, const CharacterView& view, FieldGroup group,
                 std::string_view caption) {
    std::array<const FieldSpec*, kFieldCount> specs;
    std::array<int, kFieldCount> values;
    std::size_t count = 0;
    std::size_t widest = 0;
    for (const FieldSpec* field : KindFields(view.kind(), group)) {
        specs[count] = field;
        values[count] = view.Value(*field);
        widest = std::max(widest, Digits(values[count]));
        ++count;
    }
    if (count == 0) return;
    const double cell = static_cast<double>(widest) * kDigitWidth + 0.45;
    const std::size_t columns =
        std::clamp<std::size_t>(static_cast<std::size_t>(kNumbersWidth / cell), 1, count);
    out += "<table class=\"block\"><caption>";
    AppendHtml(out, caption);
    out += "</caption>";
    for (std::size_t first = 0; first < count; first += columns) {
        const std::size_t end = std::min(count, first + columns);
        const std::size_t blanks = first > 0 ? first + columns - end : 0;
        out += "<tr>";
        for (std::size_t i = first; i < end; ++i) {
            out += "<th>";
            AppendHtml(out, view.Label(*specs[i]));
            out += "</th>";
        }
        for (std::size_t i = 0; i < blanks; ++i)
            out += "<th></th>";
        out += "</tr>";
        AppendRow(out, "<td>", "</td>", std::span(values).subspan(first, end - first), blanks);
    }
    out += "</table>\n";
}

class Html final : public Format {
public:
    void Begin(const RunInfo& run, std::string& out) override {
        std::string title;
        if (run.kept > 0) {
            fmt::format_to(std::back_inserter(title), "{} character{} picked", run.kept,
                           run.kept == 1 ? "" : "s");
            if (run.count > 0) title += " and ";
        }
        if (run.count > 0 || run.kept == 0) {
            fmt::format_to(std::back_inserter(title), "{} {}{}, seed {}", run.count,
                           KindName(run.kind), run.count == 1 ? "" : "s", run.seed);
        }
        if (!run.rules.empty()) fmt::format_to(std::back_inserter(title), ", rules {}", run.rules);
        AppendHtmlHead(out, MakeText(title, TextForm::readable), "cards", &run);
        rules_ = run.rules;
        chrome_ = run.html_chrome;
        out += "<main>\n";
    }

    // One character's card: heading (the class title), "seed S, #K", the fields that its kind
    // writes, the bonus inputs when one is not zero, and the notes with consecutive notes of one
    // title grouped under it. In print a card never splits across pages, and two share a page.
    void Character(const CharacterView& view, std::string& out) override {
        out += "<article class=\"card\">\n<header><h2>";
        AppendHtml(out, view.Name(TextForm::readable));
        out += "</h2><p class=\"class\">";
        AppendHtml(out, view.Title(TextForm::readable));
        out += "</p>";
        AppendHtmlSeedLine(out, view.id(), rules_,
                           chrome_ != nullptr ? chrome_->SeedHref(view) : std::string());
        out += "</header>\n<div class=\"sheet\">\n<div class=\"numbers\">\n";
        AppendCells(out, view, FieldGroup::attributes, "Attributes");
        AppendCells(out, view, FieldGroup::pools, "Pools");
        AppendCells(out, view, FieldGroup::body, "Body");
        AppendBlock(out, view, FieldGroup::bonuses, view.labels().bonuses);
        AppendBlock(out, view, FieldGroup::extra_bonuses, view.labels().extra_bonuses);
        if (const BonusInputs inputs = InputsOf(view); inputs.shown()) {
            out += "<p class=\"inputs\">Bonus inputs: ";
            AppendInputs(out, inputs);
            out += "</p>\n";
        }
        out += "</div>\n<div class=\"notes\">\n<h3>Notes (";
        AppendInt(out, static_cast<long long>(view.NoteCount()));
        out += ")</h3>\n<dl class=\"notes-list\">\n";
        for (const NoteGroup& group : view.Groups(TextForm::readable)) {
            out += "<dt>";
            AppendHtml(out, group.title);
            out += "</dt>";
            bool described = false;  // a dt needs a dd after it, if only an empty one
            for (const Note& note : group.notes) {
                // With a rules file's labels, a note without text is a space to write in.
                if (note.text.empty() && view.labels().given) {
                    out +=
                        "<dd class=\"fill\" style=\"height: 3em; "
                        "border-bottom: 1px solid #888\"></dd>";
                    described = true;
                }
                if (note.text.empty()) continue;
                out += "<dd>";
                AppendHtml(out, note.text);
                out += "</dd>";
                described = true;
            }
            if (!described) out += "<dd></dd>";
            out += '\n';
        }
        out += "</dl>\n</div>\n</div>\n";
        if (chrome_ != nullptr) chrome_->CardEnd(view, out);
        out += "</article>\n";
    }

    void End(const RunInfo& run, bool, std::string& out) override {
        out += "</main>\n";
        AppendHtmlTail(out, &run);
    }

private:
    std::string_view rules_;
    const HtmlChrome* chrome_ = nullptr;
};

constexpr std::array<const char*, 256> MakeEntities() {
    std::array<const char*, 256> table{};
    table['&'] = "&amp;";
    table['<'] = "&lt;";
    table['>'] = "&gt;";
    table['"'] = "&quot;";
    table['\''] = "&#39;";
    return table;
}
constexpr std::array<const char*, 256> kEntities = MakeEntities();

}  // namespace

std::unique_ptr<Format> MakeHtml() {
    return std::make_unique<Html>();
}

void AppendHtml(std::string& out, std::string_view text) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity = kEntities[static_cast<unsigned char>(text[i])];
        if (entity == nullptr) continue;
        out.append(text.substr(run, i - run));
        out += entity;
        run = i + 1;
    }
    out.append(text.substr(run));
}

std::string HtmlEscape(std::string_view text) {
    std::string out;
    AppendHtml(out, MakeText(text, TextForm::readable));
    return out;
}

void AppendHtmlHead(std::string& out, std::string_view title, std::string_view body_class,
                    const RunInfo* run) {
    const HtmlChrome* chrome = run != nullptr ? run->html_chrome : nullptr;
    out +=
        "<!DOCTYPE html>\n"
        "<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n<title>";
    AppendHtml(out, title);
    out += "</title>\n<style>";
    out += kStyle;
    if (chrome != nullptr) chrome->Style(out);
    out += "</style>\n</head>\n<body class=\"";
    out += body_class;
    out += "\">\n<h1>";
    AppendHtml(out, title);
    out += "</h1>\n";
    if (chrome != nullptr) chrome->Top(*run, out);
}

void AppendHtmlTail(std::string& out, const RunInfo* run) {
    if (run != nullptr && run->html_chrome != nullptr) run->html_chrome->Bottom(*run, out);
    out += "</body>\n</html>\n";
}

namespace {

// The seed line with `tail` (markup already) after the seed label.
void SeedLineMarkup(std::string& out, const CharacterId& id, std::string_view tail,
                    std::string_view href) {
    out += "<p class=\"seed\">";
    if (!href.empty()) {
        out += "<a href=\"";
        AppendHtml(out, href);
        out += "\">";
    }
    AppendSeedLabel(out, id);
    if (!href.empty()) out += "</a>";
    out += tail;
    out += "</p>";
}

}  // namespace

void AppendHtmlSeedLine(std::string& out, const CharacterId& id, std::string_view rules,
                        std::string_view href) {
    std::string label, tail;
    AppendRulesLabel(label, rules);
    AppendHtml(tail, label);
    SeedLineMarkup(out, id, tail, href);
}

}  // namespace host
