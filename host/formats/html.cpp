#include "host/formats/html.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "host/formats/format.h"
#include "host/formats/formats.h"
#include "host/formats/write.h"
#include "host/view/bytes.h"

namespace host {
namespace {

// Shared by both pages. Plain CSS without '<' or '&', so that the page stays well-formed XML.
// A card is a heading, a row of the attributes, pools and body values, a row of the two bonus
// blocks and the notes in two columns: as short as its notes allow, so that a human's card is
// small. Print: black on white, no backgrounds, no text below 7pt; cards flow from page to page
// and none splits.
constexpr std::string_view kStyle = R"css(
html { color: #000; background: #fff; }
body { font: 14px/1.35 "DejaVu Sans", "Liberation Sans", Arial, Helvetica, sans-serif;
       margin: 16px auto; padding: 0 12px; max-width: 62em; }
h1 { font-size: 1.1em; font-weight: normal; margin: 0 0 10px; }
.card { border: 1.5px solid #000; border-radius: 6px; padding: 6px 10px 8px; margin: 0 0 12px;
        break-inside: avoid; page-break-inside: avoid; }
.card header { display: flex; flex-wrap: wrap; align-items: baseline; gap: 0 1em;
               border-bottom: 1.5px solid #000; padding-bottom: 2px; margin-bottom: 6px; }
.card h2 { font-size: 1.3em; margin: 0; }
.card .class { margin: 0; flex: 1 1 auto; }
.card .seed { margin: 0; font-size: .85em; font-variant-numeric: tabular-nums; }
.card .row { display: flex; flex-wrap: wrap; align-items: flex-end; gap: 4px 10px;
             margin: 0 0 6px; }
.card .group { min-width: 0; }
.card h3 { font-size: .7em; letter-spacing: .08em; text-transform: uppercase; margin: 0 0 2px; }
.cells { display: grid; gap: 3px; margin: 0; }
.cells div { border: 1px solid #888; border-radius: 3px; padding: 1px 2px 2px;
             text-align: center; display: flex; flex-direction: column;
             justify-content: flex-end; }
.cells dt { font-size: .68em; line-height: 1.15; overflow-wrap: anywhere; }
.cells dd { margin: 0; font-size: 1.15em; font-weight: bold; line-height: 1.15;
            font-variant-numeric: tabular-nums; white-space: nowrap; }
table.block { border-collapse: collapse; width: 100%; table-layout: fixed; margin: 0; }
table.block caption { text-align: left; font-size: .7em; font-weight: bold; letter-spacing: .08em;
                      text-transform: uppercase; margin: 0 0 2px; }
table.block th, table.block td { border: 1px solid #888; text-align: center; padding: 0 1px;
                                 font-variant-numeric: tabular-nums; }
table.block th { font-size: .68em; font-weight: normal; line-height: 1.15;
                 overflow-wrap: anywhere; vertical-align: bottom; }
table.block td { white-space: nowrap; font-weight: bold; }
.inputs { font-size: .85em; margin: 0 0 6px; }
.bonuses { margin: 0 0 6px; }
.bonuses .heading { font-weight: bold; }
.notes .count { margin: 0 0 2px; }
dl.notes-list { column-count: 2; column-gap: 18px; margin: 0; font-size: .95em; }
dl.notes-list > div { display: grid; grid-template-columns: 8.5em minmax(0, 1fr); gap: 0 8px;
                      break-inside: avoid; page-break-inside: avoid; margin: 0 0 1px; }
dl.notes-list dt { grid-column: 1; font-weight: bold; overflow-wrap: anywhere; }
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
@media (max-width: 40em) { dl.notes-list { column-count: 1; } }
@page { margin: 8mm; }
@media print {
  body { font-size: 8pt; margin: 0; padding: 0; max-width: none; }
  h1 { font-size: 8pt; margin: 0 0 1.5mm; }
  .card { margin: 0 0 2mm; padding: 1mm 1.5mm 1.2mm; border-width: .8pt; border-radius: 1.5mm; }
  .card header { margin-bottom: 1mm; padding-bottom: .3mm; border-bottom-width: .8pt; }
  .card h2 { font-size: 10.5pt; }
  .card .seed, .inputs { font-size: 7pt; }
  .card h3, table.block caption { font-size: 7pt; line-height: 1.1; margin-bottom: .2mm; }
  .card .row { gap: .8mm 1.5mm; margin-bottom: 1mm; }
  .inputs { margin-bottom: 1mm; }
  .cells { gap: 1.5px; }
  .cells div { padding: 0 1px 1px; }
  .cells dt, table.block th { font-size: 7pt; font-stretch: condensed; line-height: 1.1; }
  .cells dd, table.block td { font-size: 9pt; line-height: 1.1; }
  .notes h3 { display: inline; margin-right: .6em; }
  .notes h3.details { margin-left: .6em; }
  .few .numbers h3 { display: none; }
  .few .row { margin-bottom: .6mm; }
  dl.notes-list { display: inline; font-size: 7.5pt; line-height: 1.25; }
  dl.notes-list > div { display: inline; margin: 0; }
  dl.notes-list dt, dl.notes-list dd { display: inline; }
  dl.notes-list dt::after { content: ": "; }
  dl.notes-list dd + dd::before { content: "; "; }
  dl.notes-list > div + div::before { content: " \2022  "; font-weight: bold; }
  .summary h2 { font-size: 10pt; }
}
)css";

// Numbers never break across lines, so wide ones get fewer columns. Widths in em of the card's
// font: a row of cells is about 60em wide; a cell is at least as wide as the label "Attribute"
// and its value; a bold digit or sign takes about 0.62em.
constexpr double kRowWidth = 60.0;
constexpr double kCellWidth = 3.6;
constexpr double kDigitWidth = 0.62;

// The narrowest a cell of values `widest` digits wide may be, in em.
double CellWidth(std::size_t widest) {
    return std::max(kCellWidth, static_cast<double>(widest) * kDigitWidth * 1.15 + 0.6);
}

// What a run's cards repeat from one character to the next, made at its first use: the labels
// and group headings escaped, and the style attributes of the widths that came up (a few: the
// widths follow the count of a value's digits).
class Repeats {
public:
    // `field`'s label, escaped.
    std::string_view Label(const Labels& labels, const FieldSpec& field) {
        Use(labels);
        std::string& label = labels_[field.id];
        if (label.empty()) {
            label += ' ';  // made: an empty label stays apart from one not made yet
            AppendHtml(label, labels.field[field.id]);
        }
        return std::string_view(label).substr(1);
    }

    // ` title="..."`: the line that explains `field`'s label, escaped; "" where there is none.
    std::string_view Title(const Labels& labels, const FieldSpec& field) {
        Use(labels);
        std::string& title = titles_[field.id];
        if (title.empty()) {
            title += ' ';
            const std::string_view description = labels.description[field.id];
            if (!description.empty()) {
                title += " title=\"";
                AppendHtml(title, description);
                title += '"';
            }
        }
        return std::string_view(title).substr(1);
    }

    // `group`'s heading, escaped.
    std::string_view Heading(const Labels& labels, FieldGroup group) {
        Use(labels);
        std::string& heading = headings_[static_cast<std::size_t>(group)];
        if (heading.empty()) {
            heading += ' ';
            AppendHtml(heading, GroupHeading(labels, group));
        }
        return std::string_view(heading).substr(1);
    }

    // The opening tag of a group of `cells` cells in a row: it takes its share of the row by
    // its cells and is never narrower than they need (nor than the card).
    std::string_view GroupOpening(std::size_t cells, double cell_width) {
        return Made(groups_, {static_cast<double>(cells), cell_width}, [&] {
            return fmt::format(
                "<div class=\"group\" style=\"flex: {} 1 0; min-width: min({:.1f}em, 100%)\">",
                cells, static_cast<double>(cells) * (cell_width + 0.25));
        });
    }

    // The opening tag of a grid of cells `width` em wide at the least.
    std::string_view CellsOpening(double width) {
        return Made(grids_, {width, 0}, [&] {
            return fmt::format(
                "<dl class=\"cells\" style=\"grid-template-columns: repeat(auto-fit, "
                "minmax({:.1f}em, 1fr))\">",
                width);
        });
    }

private:
    using Key = std::pair<double, double>;
    struct Made_ {
        Key key;
        std::string text;
    };

    void Use(const Labels& labels) {
        if (labels_of_ == &labels) return;
        labels_of_ = &labels;
        for (std::string& label : labels_)
            label.clear();
        for (std::string& title : titles_)
            title.clear();
        for (std::string& heading : headings_)
            heading.clear();
    }

    template <typename Make>
    static std::string_view Made(std::vector<Made_>& made, Key key, const Make& make) {
        for (const Made_& one : made)
            if (one.key == key) return one.text;
        made.push_back({key, make()});
        return made.back().text;
    }

    const Labels* labels_of_ = nullptr;
    std::array<std::string, kFieldCount> labels_;
    std::array<std::string, kFieldCount> titles_;
    std::array<std::string, 6> headings_;  // by FieldGroup
    std::vector<Made_> groups_;
    std::vector<Made_> grids_;
};

// The fields of `group` that the character shows, as labelled cells: all in one row of the
// group, or as many as fit where the values are too wide.
void AppendCells(std::string& out, const CharacterView& view, FieldGroup group, Repeats& repeats) {
    const std::span<const FieldSpec* const> fields = view.ShownFields(group);
    if (fields.empty()) return;
    std::size_t widest = 0;
    for (const FieldSpec* field : fields)
        widest = std::max(widest, Digits(view.Value(*field)));
    const double width = CellWidth(widest);
    out += repeats.GroupOpening(fields.size(), width);
    out += "<h3>";
    out += repeats.Heading(view.labels(), group);
    out += "</h3>\n";
    out += repeats.CellsOpening(width);
    for (const FieldSpec* field : fields) {
        out += "<div><dt";
        out += repeats.Title(view.labels(), *field);
        out += '>';
        out += repeats.Label(view.labels(), *field);
        out += "</dt><dd>";
        AppendInt(out, view.Value(*field));
        out += "</dd></div>";
    }
    out += "</dl></div>\n";
}

// A table row of `cells`, each in a "<td>", then `blanks` empty ones.
void AppendRow(std::string& out, std::span<const int> cells, std::size_t blanks) {
    out += "<tr>";
    for (int cell : cells) {
        out += "<td>";
        AppendInt(out, cell);
        out += "</td>";
    }
    for (std::size_t i = 0; i < blanks; ++i)
        out += "<td></td>";
    out += "</tr>";
}

// A bonus block as a small table: the labels over their values, all the block's cells in one
// row whatever the labels (a long one breaks over lines inside its cell), more rows only where
// the values are too wide to stand on one line each. `fields` are the block's that the kind
// writes; `share` is its part of the row's cells.
void AppendBlock(std::string& out, const CharacterView& view, FieldGroup group,
                 std::span<const FieldSpec* const> fields, double share, Repeats& repeats) {
    const std::size_t count = fields.size();
    if (count == 0) return;
    std::array<int, kFieldCount> values;
    std::size_t widest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        values[i] = view.Value(*fields[i]);
        widest = std::max(widest, Digits(values[i]));
    }
    const double cell = static_cast<double>(widest) * kDigitWidth + 0.45;
    const std::size_t columns =
        std::clamp<std::size_t>(static_cast<std::size_t>(kRowWidth * share / cell), 1, count);
    out += repeats.GroupOpening(count, kCellWidth);
    out += "<table class=\"block\"><caption>";
    out += repeats.Heading(view.labels(), group);
    out += "</caption>";
    for (std::size_t first = 0; first < count; first += columns) {
        const std::size_t end = std::min(count, first + columns);
        const std::size_t blanks = first > 0 ? first + columns - end : 0;
        out += "<tr>";
        for (std::size_t i = first; i < end; ++i) {
            out += "<th";
            out += repeats.Title(view.labels(), *fields[i]);
            out += '>';
            out += repeats.Label(view.labels(), *fields[i]);
            out += "</th>";
        }
        for (std::size_t i = 0; i < blanks; ++i)
            out += "<th></th>";
        out += "</tr>";
        AppendRow(out, std::span(values).subspan(first, end - first), blanks);
    }
    out += "</table></div>\n";
}

// The details of a card, where it has any, listed after its notes as they are.
void AppendDetails(std::string& out, const CharacterView& view) {
    const std::span<const Detail> details = view.Details(TextForm::readable);
    if (details.empty()) return;
    out += "<h3 class=\"details\">Details</h3>\n<dl class=\"notes-list details\">\n";
    for (const Detail& detail : details) {
        out += "<div><dt>";
        AppendHtml(out, detail.title);
        out += "</dt><dd>";
        AppendHtml(out, detail.text);
        out += "</dd></div>\n";
    }
    out += "</dl>\n";
}

// The two bonus blocks in a row, each taking its share of the row by its cells: --all-fields.
void AppendBonusBlocks(std::string& out, const CharacterView& view, Repeats& repeats) {
    out += "<div class=\"row\">\n";
    const std::span<const FieldSpec* const> bonuses = view.ShownFields(FieldGroup::bonuses);
    const std::span<const FieldSpec* const> extra = view.ShownFields(FieldGroup::extra_bonuses);
    const double cells =
        std::max(1.0, static_cast<double>(bonuses.size()) + static_cast<double>(extra.size()));
    AppendBlock(out, view, FieldGroup::bonuses, bonuses,
                static_cast<double>(bonuses.size()) / cells, repeats);
    AppendBlock(out, view, FieldGroup::extra_bonuses, extra,
                static_cast<double>(extra.size()) / cells, repeats);
    out += "</div>\n";
}

// "Bonuses: Sinew strike +2 · Speed dodge +1": the bonuses that are not 0, or "none".
void AppendStatBonuses(std::string& out, const CharacterView& view, Repeats& repeats) {
    out += "<p class=\"bonuses\"><span class=\"heading\">";
    AppendHtml(out, view.labels().bonuses);
    out += ":</span> ";
    const std::span<const FieldSpec* const> named = view.NamedBonuses();
    if (named.empty()) out += kNoBonuses;
    for (std::size_t i = 0; i < named.size(); ++i) {
        if (i > 0) out += kStatSeparator;
        out += "<span";
        out += repeats.Title(view.labels(), *named[i]);
        out += '>';
        out += repeats.Label(view.labels(), *named[i]);
        out += ' ';
        AppendSigned(out, view.Value(*named[i]));
        out += "</span>";
    }
    out += "</p>\n";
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

    // One character's card: heading (name, class title, "seed S, #K"), the fields that its kind
    // writes, the bonus inputs when one is not zero, and the notes as the view groups them. In
    // print a card never splits across pages; the cards flow, as many a page as fit.
    void Character(const CharacterView& view, std::string& out) override {
        // A character of few notes (a human) gets the compact card.
        out += view.NoteCount() <= kFewNotes ? "<article class=\"card few\">\n<header><h2>"
                                             : "<article class=\"card\">\n<header><h2>";
        AppendHtml(out, view.Name(TextForm::readable));
        out += "</h2><p class=\"class\">";
        AppendHtml(out, view.Title(TextForm::readable));
        out += "</p>";
        AppendHtmlSeedLine(out, view.id(), rules_,
                           chrome_ != nullptr ? chrome_->SeedHref(view) : std::string());
        out += "</header>\n<div class=\"numbers\">\n<div class=\"row\">\n";
        for (FieldGroup group : {FieldGroup::attributes, FieldGroup::pools, FieldGroup::body})
            AppendCells(out, view, group, repeats_);
        out += "</div>\n";
        if (view.labels().all_fields) {
            AppendBonusBlocks(out, view, repeats_);
        } else {
            AppendStatBonuses(out, view, repeats_);
        }
        if (const BonusInputs inputs = InputsOf(view); inputs.shown()) {
            out += "<p class=\"inputs\">Bonus inputs: ";
            AppendInputs(out, inputs);
            out += "</p>\n";
        }
        out += "</div>\n<div class=\"notes\">\n<h3>Notes (";
        AppendInt(out, static_cast<long long>(view.NoteCount()));
        out += ")</h3>\n<dl class=\"notes-list\">\n";
        // A group's title and texts stay together in one column.
        for (const NoteGroup& group : view.Groups(TextForm::readable)) {
            out += "<div><dt>";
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
            out += "</div>\n";
        }
        out += "</dl>\n";
        AppendDetails(out, view);
        out += "</div>\n";
        if (chrome_ != nullptr) chrome_->CardEnd(view, out);
        out += "</article>\n";
    }

    void End(const RunInfo& run, bool, std::string& out) override {
        out += "</main>\n";
        AppendHtmlTail(out, &run);
    }

private:
    static constexpr std::size_t kFewNotes = 3;

    std::string_view rules_;
    const HtmlChrome* chrome_ = nullptr;
    Repeats repeats_;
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

// The bytes that AppendHtml replaces by their entities.
constexpr bytes::ByteSet kEscaped{"&<>\"'"};

}  // namespace

std::unique_ptr<Format> MakeHtml() {
    return std::make_unique<Html>();
}

void AppendHtml(std::string& out, std::string_view text) {
    std::size_t run = 0;
    for (std::size_t i = bytes::FindIn<kEscaped>(text); i < text.size();
         i = bytes::FindIn<kEscaped>(text, run)) {
        out.append(text.substr(run, i - run));
        out += kEntities[static_cast<unsigned char>(text[i])];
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
