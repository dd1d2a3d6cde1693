#include "host/formats/html.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "host/formats/format.h"
#include "host/formats/formats.h"
#include "host/formats/html_fit.h"
#include "host/formats/write.h"
#include "host/view/bytes.h"

namespace host {
namespace {

// Shared by both pages. Plain CSS without '<' or '&', so that the page stays well-formed XML.
// A card is a heading, a row of the attributes, pools and body values, a row of the two bonus
// blocks, boxes to mark the tallied fields and the notes in two columns with ruled lines under
// them: as short as its notes allow, so that a human's card is small. A label breaks only at a
// space; a cell whose label has a word too wide for it takes a row of its own ("wide"). Print:
// black on white, no backgrounds, no text below 7pt; cards flow from page to page and none
// splits. Cards of a size ("sized") stand on sheets, one a printed page, in a grid with cut marks
// (the run's own style gives the sizes).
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
.card .seed { margin: 0; font-size: .85em; font-variant-numeric: tabular-nums; white-space: nowrap; }
.card .row { display: flex; flex-wrap: wrap; align-items: flex-end; gap: 4px 10px;
             margin: 0 0 6px; }
.card .group { min-width: 0; }
.card h3 { font-size: .7em; letter-spacing: .08em; text-transform: uppercase; margin: 0 0 2px; }
.cells { display: grid; gap: 3px; margin: 0; }
.cells div { border: 1px solid #888; border-radius: 3px; padding: 1px 2px 2px;
             text-align: center; display: flex; flex-direction: column;
             justify-content: flex-end; }
.cells dt { font-size: .68em; line-height: 1.15; overflow-wrap: normal; hyphens: manual; }
.cells .wide { grid-column: 1 / -1; }
.cells .breaks dt { overflow-wrap: anywhere; }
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
.bonuses { margin: 0 0 6px; }
.bonuses .heading { font-weight: bold; }
.inputs { font-size: .85em; margin: 0 0 6px; }
.tally { min-width: 0; }
.boxes { margin: 0; display: flex; flex-wrap: wrap; gap: 3px; }
.boxes span { width: .85em; height: .85em; border: 1px solid #000; }
.boxes span.write { width: 5em; height: 1.3em; }
dd.fill, .ruled span { display: block; height: 1.6em; border-bottom: 1px solid #888; }
.ruled { margin: 0 0 2px; }
.card footer { font-size: .85em; margin: 4px 0 0; overflow-wrap: anywhere; }
.sheet { display: flex; flex-wrap: wrap; gap: 10px; margin: 0 0 10px; align-items: flex-start; }
.sheet .marks { display: none; }
.card.sized { box-sizing: border-box; max-width: 100%; margin: 0; }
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
/* Cards of a size are set in points on the screen too, as they print. */
.card.sized { padding: 5pt; font-size: 7pt; line-height: 8.4pt; }
.card h2 .part { white-space: nowrap; }
.sized header { display: block; margin: 0 0 2pt; padding: 0 0 1pt; border-bottom: .6pt solid #000; }
.sized h2 { font-size: 9pt; line-height: 10.8pt; }
.sized header .class, .sized header .seed { display: inline; font-size: 7pt; line-height: 8.4pt;
                                            margin: 0 .8em 0 0; }
.sized .group, .sized .tally, .sized .inputs, .sized .bonuses { margin: 0 0 2pt; }
.sized h3, .sized .notes h3 { display: block; font-size: 7pt; line-height: 8pt; margin: 0; }
.sized .cells { gap: 1.5pt; }
.sized .cells div { padding: .5pt 1pt; border-width: .5pt; border-radius: 1pt; }
.sized .cells dt { font-size: 7pt; line-height: 7.7pt; font-stretch: normal; }
.sized .cells dd { font-size: 8.5pt; line-height: 9.5pt; }
.sized .inputs { line-height: 8.4pt; }
.sized dl.notes-list, .sized dl.notes-list > div { display: block; font-size: 7pt;
                                                   line-height: 8.4pt; column-count: 1; }
.sized dl.notes-list > div + div::before, .sized dl.notes-list dd + dd::before { content: none; }
.sized dl.notes-list dt { display: inline; font-weight: bold; }
.sized dl.notes-list dt::after { content: ": "; }
.sized dl.notes-list dd { display: block; padding-left: .8em; }
.sized dl.notes-list dt + dd { display: inline; padding: 0; }
.sized dl.notes-list dd.fill { display: block; width: auto; height: 8.4pt; padding: 0; }
.sized .ruled { margin: 0; }
.sized .ruled span { height: 10pt; }
.sized footer { margin: 2pt 0 0; }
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
  .boxes { gap: 1.5pt; }
  .boxes span { width: 6pt; height: 6pt; border-width: .5pt; }
  .boxes span.write { width: 40pt; height: 9pt; }
  dd.fill, .ruled span { height: 9pt; box-sizing: border-box; border-bottom-width: .5pt; }
  dl.notes-list dd.fill { display: inline-block; width: 12em; height: 8pt; vertical-align: bottom; }
  .card footer { font-size: 7pt; line-height: 8.4pt; margin: 1mm 0 0; }
  body.sized { font-size: 7pt; }
  body.sized h1 { display: none; }
  .sheet { display: grid; gap: 0; margin: 0; position: relative; box-sizing: border-box;
           overflow: hidden; break-inside: avoid; page-break-inside: avoid; }
  .sheet + .sheet { break-before: page; page-break-before: always; }
  .sheet .marks { display: block; position: absolute; left: 0; top: 0; }
  .marks line { stroke: #000; stroke-width: .2; }
  .card.sized { width: auto; height: auto; min-height: 0; max-width: none; margin: 0;
                padding: 5pt; border: .4pt solid #aaa; border-radius: 0; font-size: 7pt;
                line-height: 8.4pt; }
}
)css";

// Numbers never break across lines, so wide ones get fewer columns; a label breaks only at its
// spaces, so that a cell is at least as wide as its label's widest word (html_fit.h). Widths in
// em of the card's font: a row of cells is about 60em wide; a cell is at least 3.6em and as wide
// as its value; a bold digit or sign takes about 0.62em; a label is set at most at .8 of the
// card's font (7pt condensed of 8pt in print, .68em on screen), and the cell's border and
// padding take .45em.
constexpr double kCellWidth = 3.6;
constexpr double kDigitWidth = 0.62;
constexpr double kLabelScale = 0.8;
constexpr double kCellPadding = 0.45;
// A label whose widest word is wider than this many of the group's cells takes a row of its own.
constexpr double kWideCells = 2.0;

// The narrowest a cell of values `widest` digits wide may be, in em.
double CellWidth(std::size_t widest) {
    return std::max(kCellWidth, static_cast<double>(widest) * kDigitWidth * 1.15 + 0.6);
}

// What a run's cards repeat from one character to the next, made at its first use: the labels
// and group headings escaped, the labels' widest words measured, and the style attributes of
// the widths that came up (a few: the widths follow the count of a value's digits).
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

    // The width of the widest word of `field`'s label, in em of its font (html_fit.h).
    double WordEm(const Labels& labels, const FieldSpec& field) {
        Use(labels);
        double& width = words_[field.id];
        if (width < 0) width = WidestWordEm(labels.field[field.id]);
        return width;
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
    // its cells and is never narrower than `least` em (nor than the card).
    std::string_view GroupOpening(std::size_t cells, double least) {
        return Made(groups_, {static_cast<double>(cells), least}, [&] {
            return fmt::format(
                "<div class=\"group\" style=\"flex: {} 1 0; min-width: min({:.1f}em, 100%)\">",
                cells, least);
        });
    }

    // The opening tag of a grid of cells `width` em wide at the least, or (cards of a size) of
    // `columns` columns.
    std::string_view CellsOpening(double width, std::size_t columns) {
        return Made(grids_, {width, static_cast<double>(columns)}, [&] {
            if (columns > 0) {
                return fmt::format(
                    "<dl class=\"cells\" style=\"grid-template-columns: repeat({}, "
                    "minmax(0, 1fr))\">",
                    columns);
            }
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
        words_.fill(-1);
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
    std::array<double, kFieldCount> words_{};
    std::array<std::string, 6> headings_;  // by FieldGroup
    std::vector<Made_> groups_;
    std::vector<Made_> grids_;
};

// The width a label's widest word takes in its cell, in em of the card's font.
double LabelWordWidth(Repeats& repeats, const Labels& labels, const FieldSpec& field) {
    return repeats.WordEm(labels, field) * kLabelScale + kCellPadding;
}

// Cards of a fixed size, in print: every length in pt. The card's padding keeps the text off the
// cut; the type is 7pt (the least the cards print), the values 8.5pt, the name 9pt.
namespace fixed {
constexpr double kPadding = 5.4;  // padding and the cut line, each side
constexpr double kText = 7;       // the text's size
constexpr double kLine = 8.4;     // a line of text
constexpr double kHeading = 8;    // a group's heading line and its margin
constexpr double kNameLine = 10.8;
constexpr double kHeaderRule = 4;  // the rule under the header, with its padding and margin
constexpr double kLabelLine = 7.7;
constexpr double kValueLine = 9.5;
constexpr double kCellFrame = 3;  // a cell's border and padding, across and down
constexpr double kGap = 1.5;      // between cells, and between rows of cells or boxes
constexpr double kGroupGap = 2;   // under a group
constexpr double kBox = 8.5;      // a box to mark, with its gap
constexpr double kRuled = 10;     // a ruled line to write on
constexpr double kLeastCell = 30;
constexpr double kIndent = 0.8;    // em: a group's later notes, under its first
constexpr double kSlack = 6;       // kept free on every card
constexpr double kSheetShort = 1;  // mm: a sheet is this much shorter than its paper, so that
                                   // rounding never starts a blank page
}  // namespace fixed

// The fields that get a row of boxes to mark what is lost, where the kind has them.
constexpr std::string_view kTallied[] = {"vitality", "structure_points", "mdc"};
// Up to this many points a box each; more get one box to write the number in.
constexpr int kMostBoxes = 30;
// Ruled lines under the notes of a card as long as its text; one on the compact card.
constexpr std::size_t kFlowRuledLines = 2;

// How a group's cells are laid out: the least width of a column (flow cards, in em) or the
// columns (cards of a size), and which cells take a row of their own.
struct CellPlan {
    std::span<const FieldSpec* const> fields;
    std::array<bool, kFieldCount> wide{};
    std::array<bool, kFieldCount> breaks{};  // wider than a whole row even so: breaks anywhere
    double column = 0;                       // em, flow
    double least = 0;                        // em, flow: the group's least width
    std::size_t columns = 0;                 // cards of a size
    double height = 0;                       // pt, cards of a size
};

CellPlan FlowCells(const CharacterView& view, FieldGroup group, Repeats& repeats) {
    CellPlan plan;
    plan.fields = view.ShownFields(group);
    std::size_t digits = 0;
    for (const FieldSpec* field : plan.fields)
        digits = std::max(digits, Digits(view.Value(*field)));
    plan.column = CellWidth(digits);
    const double base = plan.column;
    double widest = 0;
    for (std::size_t i = 0; i < plan.fields.size(); ++i) {
        const double word = LabelWordWidth(repeats, view.labels(), *plan.fields[i]);
        widest = std::max(widest, word);
        plan.wide[i] = word > kWideCells * base;
        if (!plan.wide[i]) plan.column = std::max(plan.column, word);
    }
    plan.least = std::max(static_cast<double>(plan.fields.size()) * (plan.column + 0.25), widest);
    return plan;
}

// The lines that `text` takes at the cards' type, `width` pt wide.
std::size_t LinesOf(std::string_view text, double width, double indent_em = 0) {
    return LineStarts(text, width / fixed::kText, indent_em).size() + 1;
}

CellPlan FixedCells(const CharacterView& view, FieldGroup group, double width, Repeats& repeats) {
    using namespace fixed;
    CellPlan plan;
    plan.fields = view.ShownFields(group);
    const std::size_t count = plan.fields.size();
    if (count == 0) return plan;
    std::size_t digits = 0;
    for (const FieldSpec* field : plan.fields)
        digits = std::max(digits, Digits(view.Value(*field)));
    double column = std::max(kLeastCell, static_cast<double>(digits) * 8.5 * 0.7 + kCellFrame);
    std::array<double, kFieldCount> words{};
    for (std::size_t i = 0; i < count; ++i) {
        words[i] = repeats.WordEm(view.labels(), *plan.fields[i]) * kText + kCellFrame;
        plan.wide[i] = words[i] > width / 2;
        plan.breaks[i] = words[i] > width;
        if (!plan.wide[i]) column = std::max(column, words[i]);
    }
    plan.columns = std::clamp<std::size_t>(
        static_cast<std::size_t>((width + kGap) / (column + kGap)), 1, count);
    const double cell =
        (width - static_cast<double>(plan.columns - 1) * kGap) / static_cast<double>(plan.columns) -
        kCellFrame;
    // The rows as the grid places the cells: a wide one starts a row of its own.
    double rows = 0;
    std::size_t in_row = 0, row_lines = 0, row_count = 0;
    auto end_row = [&] {
        if (in_row == 0) return;
        rows += static_cast<double>(row_lines) * kLabelLine + kValueLine + kCellFrame;
        ++row_count;
        in_row = row_lines = 0;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view label = view.Label(*plan.fields[i]);
        if (plan.wide[i]) {
            end_row();
            row_lines = LinesOf(label, width - kCellFrame);
            in_row = 1;
            end_row();
            continue;
        }
        row_lines = std::max(row_lines, LinesOf(label, cell));
        if (++in_row == plan.columns) end_row();
    }
    end_row();
    plan.height = kHeading + rows + static_cast<double>(row_count - 1) * kGap + kGroupGap;
    return plan;
}

// A group's heading and its labelled cells.
void AppendCells(std::string& out, const CharacterView& view, FieldGroup group,
                 const CellPlan& plan, Repeats& repeats) {
    if (plan.fields.empty()) return;
    out += plan.columns == 0 ? repeats.GroupOpening(plan.fields.size(), plan.least)
                             : std::string_view("<div class=\"group\">");
    out += "<h3>";
    out += repeats.Heading(view.labels(), group);
    out += "</h3>\n";
    out += repeats.CellsOpening(plan.column, plan.columns);
    for (std::size_t i = 0; i < plan.fields.size(); ++i) {
        const FieldSpec& field = *plan.fields[i];
        out += plan.breaks[i] ? std::string_view("<div class=\"wide breaks\"><dt")
               : plan.wide[i] ? std::string_view("<div class=\"wide\"><dt")
                              : std::string_view("<div><dt");
        out += repeats.Title(view.labels(), field);
        out += '>';
        out += repeats.Label(view.labels(), field);
        out += "</dt><dd>";
        AppendInt(out, view.Value(field));
        out += "</dd></div>";
    }
    out += "</dl></div>\n";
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

// The stat block's line as text, for its room on a card of a size.
std::string StatBonusesText(const CharacterView& view) {
    std::string text(view.labels().bonuses);
    text += ": ";
    const std::span<const FieldSpec* const> named = view.NamedBonuses();
    if (named.empty()) text += kNoBonuses;
    for (std::size_t i = 0; i < named.size(); ++i) {
        if (i > 0) text += kStatSeparator;
        text += view.Label(*named[i]);
        text += ' ';
        AppendSigned(text, view.Value(*named[i]));
    }
    return text;
}

// The boxes to mark a tallied field's points on: one a point up to kMostBoxes, else one box to
// write the number in.
std::size_t BoxCount(int value) {
    return value > 0 && value <= kMostBoxes ? static_cast<std::size_t>(value) : 0;
}

void AppendTally(std::string& out, const CharacterView& view, const FieldSpec& field,
                 Repeats& repeats) {
    out += "<div class=\"tally\"><h3>";
    out += repeats.Label(view.labels(), field);
    out += "</h3><p class=\"boxes\">";
    const std::size_t boxes = BoxCount(view.Value(field));
    if (boxes == 0) out += "<span class=\"write\"></span>";
    for (std::size_t i = 0; i < boxes; ++i)
        out += "<span></span>";
    out += "</p></div>\n";
}

// The tallied fields that the character's kind has.
template <typename Each>
void ForEachTally(const CharacterView& view, Each each) {
    // The keys looked up once, not for every card.
    static const auto kFields = [] {
        std::array<const FieldSpec*, std::size(kTallied)> fields{};
        for (std::size_t i = 0; i < fields.size(); ++i)
            fields[i] = FindField(kTallied[i]);
        return fields;
    }();
    for (const FieldSpec* field : kFields) {
        if (field != nullptr && KindWrites(view.kind(), *field)) each(*field);
    }
}

void AppendRuledLines(std::string& out, std::size_t lines) {
    if (lines == 0) return;
    out += "<div class=\"ruled\">";
    for (std::size_t i = 0; i < lines; ++i)
        out += "<span></span>";
    out += "</div>\n";
}

// The card's footer: the rules file's name and digest, where the run has one.
void AppendFooter(std::string& out, std::string_view rules) {
    if (rules.empty()) return;
    out += "<footer class=\"rules-file\">rules ";
    AppendHtml(out, rules);
    out += "</footer>\n";
}

// One note's text, or the ruled line to write it in where it has none.
void AppendNoteText(std::string& out, std::string_view text) {
    if (text.empty()) {
        out += "<dd class=\"fill\"></dd>";
        return;
    }
    out += "<dd>";
    AppendHtml(out, text);
    out += "</dd>";
}

// What a card of a fixed size shows, in order: each a block that stands whole on one card, but
// a note, whose text may go on to the next card.
struct Item {
    enum Kind { cells, stat, inputs, tally, notes_heading, text, details_heading, ruled } kind;
    double height = 0;  // pt
    FieldGroup group = FieldGroup::attributes;
    const FieldSpec* field = nullptr;  // tally
    bool detail = false;               // text: a detail's, not a note's
    std::size_t note_group = 0;        // text: its group, the note within it, its text's part;
                                       // a detail's: the detail
    std::size_t note = 0;
    std::size_t from = 0, to = 0;
    std::size_t lines = 0;  // ruled
};

// How many cards of the size a sheet of the paper holds, across and down, and where the
// grid of them starts (mm).
struct Sheet {
    std::size_t across = 1, down = 1;
    double left = 0, top = 0, card_w = 0, card_h = 0, paper_w = 0, paper_h = 0;
};

Sheet SheetOf(const RunInfo& run) {
    constexpr double kLeastMargin = 5;  // mm
    constexpr double kMmPerInch = 25.4;
    const PaperRow& paper = PaperOf(run.paper.value_or(kDefaultPaper));
    const CardSizeRow& card = CardSizeOf(run.card);
    Sheet s;
    s.card_w = card.width_in * kMmPerInch;
    s.card_h = card.height_in * kMmPerInch;
    s.paper_w = paper.width_mm;
    s.paper_h = paper.height_mm - fixed::kSheetShort;
    s.across = std::max<std::size_t>(
        1, static_cast<std::size_t>((s.paper_w - 2 * kLeastMargin) / s.card_w));
    s.down = std::max<std::size_t>(
        1, static_cast<std::size_t>((s.paper_h - 2 * kLeastMargin) / s.card_h));
    s.left = (s.paper_w - static_cast<double>(s.across) * s.card_w) / 2;
    s.top = (s.paper_h - static_cast<double>(s.down) * s.card_h) / 2;
    return s;
}

// The run's own style: the paper the page prints on, and for cards of a size, their size and
// the sheets' grid.
void AppendRunStyle(std::string& out, const RunInfo& run) {
    if (run.card == CardSize::flow) {
        if (run.paper) out += fmt::format("@page {{ size: {}; }}\n", PaperOf(*run.paper).css);
        return;
    }
    const CardSizeRow& card = CardSizeOf(run.card);
    const Sheet s = SheetOf(run);
    out += fmt::format(
        ".card.sized {{ width: {0}in; min-height: {1}in; }}\n"
        "@page {{ size: {2}; margin: 0; }}\n"
        "@media print {{\n"
        "  .sheet {{ grid-template-columns: repeat({3}, {4:.2f}mm); grid-auto-rows: {5:.2f}mm;\n"
        "           padding: {6:.2f}mm 0 0 {7:.2f}mm; width: {8:.2f}mm; height: {9:.2f}mm; }}\n"
        "  .sheet .marks {{ width: {8:.2f}mm; height: {9:.2f}mm; }}\n"
        "}}\n",
        card.width_in, card.height_in, PaperOf(run.paper.value_or(kDefaultPaper)).css, s.across,
        s.card_w, s.card_h, s.top, s.left, s.paper_w, s.paper_h);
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
        size_ = run.card;
        AppendHtmlHead(out, MakeText(title, TextForm::readable),
                       size_ == CardSize::flow ? "cards" : "cards sized", &run);
        rules_ = run.rules;
        chrome_ = run.html_chrome;
        if (size_ != CardSize::flow) {
            sheet_ = SheetOf(run);
            const CardSizeRow& row = CardSizeOf(size_);
            width_ = row.width_in * 72 - 2 * fixed::kPadding;
            height_ = row.height_in * 72 - 2 * fixed::kPadding - fixed::kSlack;
        }
        out += "<main>\n";
    }

    void Character(const CharacterView& view, std::string& out) override {
        if (size_ == CardSize::flow) {
            FlowCard(view, out);
        } else {
            SizedCards(view, out);
        }
    }

    void End(const RunInfo& run, bool, std::string& out) override {
        if (on_sheet_ > 0) CloseSheet(out);
        out += "</main>\n";
        AppendHtmlTail(out, &run);
    }

private:
    static constexpr std::size_t kFewNotes = 3;

    // The heading: name (with "k of n" where the character takes more than one card), class
    // title, "seed S, #K".
    void AppendHeader(const CharacterView& view, std::size_t card, std::size_t cards,
                      std::string& out) const {
        out += "<header><h2>";
        AppendHtml(out, view.Name(TextForm::readable));
        if (cards > 1) {
            fmt::format_to(std::back_inserter(out), ",<span class=\"part\"> {} of {}</span>", card,
                           cards);
        }
        out += "</h2><p class=\"class\">";
        AppendHtml(out, view.Title(TextForm::readable));
        out += "</p>";
        AppendHtmlSeedLine(out, view.id(), {},
                           chrome_ != nullptr ? chrome_->SeedHref(view) : std::string());
        out += "</header>\n";
    }

    void AppendInputsLine(const CharacterView& view, std::string& out) const {
        if (const BonusInputs inputs = InputsOf(view); inputs.shown()) {
            out += "<p class=\"inputs\">Bonus inputs: ";
            AppendInputs(out, inputs);
            out += "</p>\n";
        }
    }

    // A card as long as its text: the heading, the fields that its kind writes, the bonus inputs
    // when one is not zero, boxes to mark the tallied fields, the notes as the view groups them,
    // ruled lines and the footer. In print a card never splits across pages; the cards flow, as
    // many a page as fit.
    void FlowCard(const CharacterView& view, std::string& out) {
        // A character of few notes (a human) gets the compact card.
        out += view.NoteCount() <= kFewNotes ? std::string_view("<article class=\"card few\">\n")
                                             : std::string_view("<article class=\"card\">\n");
        AppendHeader(view, 1, 1, out);
        out += "<div class=\"numbers\">\n<div class=\"row\">\n";
        for (FieldGroup group : {FieldGroup::attributes, FieldGroup::pools, FieldGroup::body})
            AppendCells(out, view, group, FlowCells(view, group, repeats_), repeats_);
        out += "</div>\n";
        // The bonuses as a stat block; every cell of the two blocks with --all-fields.
        if (!view.labels().all_fields) AppendStatBonuses(out, view, repeats_);
        out += "<div class=\"row\">\n";
        if (view.labels().all_fields) {
            for (FieldGroup group : {FieldGroup::bonuses, FieldGroup::extra_bonuses})
                AppendCells(out, view, group, FlowCells(view, group, repeats_), repeats_);
        }
        ForEachTally(view,
                     [&](const FieldSpec& field) { AppendTally(out, view, field, repeats_); });
        out += "</div>\n";
        AppendInputsLine(view, out);
        out += "</div>\n<div class=\"notes\">\n<h3>Notes (";
        AppendInt(out, static_cast<long long>(view.NoteCount()));
        out += ")</h3>\n<dl class=\"notes-list\">\n";
        // A group's title and texts stay together in one column.
        for (const NoteGroup& group : view.Groups(TextForm::readable)) {
            out += "<div><dt>";
            AppendHtml(out, group.title);
            out += "</dt>";
            for (const Note& note : group.notes)
                AppendNoteText(out, note.text);
            if (group.notes.empty()) out += "<dd></dd>";  // a dt needs a dd after it
            out += "</div>\n";
        }
        out += "</dl>\n";
        AppendDetails(out, view);
        AppendRuledLines(out, view.NoteCount() <= kFewNotes ? 1 : kFlowRuledLines);
        out += "</div>\n";
        AppendFooter(out, rules_);
        if (chrome_ != nullptr) chrome_->CardEnd(view, out);
        out += "</article>\n";
    }

    void OpenSheet(std::string& out) const {
        out += "<section class=\"sheet\">\n";
        AppendCutMarks(out);
    }

    void CloseSheet(std::string& out) {
        out += "</section>\n";
        on_sheet_ = 0;
    }

    // Short lines in the sheet's margin that continue each cut between the cards.
    void AppendCutMarks(std::string& out) const {
        const Sheet& s = sheet_;
        out += fmt::format(
            "<svg class=\"marks\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 {:.2f} "
            "{:.2f}\" aria-hidden=\"true\">",
            s.paper_w, s.paper_h);
        const double right = s.left + static_cast<double>(s.across) * s.card_w;
        const double bottom = s.top + static_cast<double>(s.down) * s.card_h;
        auto line = [&](double x1, double y1, double x2, double y2) {
            out += fmt::format("<line x1=\"{:.2f}\" y1=\"{:.2f}\" x2=\"{:.2f}\" y2=\"{:.2f}\"/>",
                               x1, y1, x2, y2);
        };
        constexpr double kFrom = 1, kTo = 4.5;  // mm off the grid
        for (std::size_t i = 0; i <= s.across; ++i) {
            const double x = s.left + static_cast<double>(i) * s.card_w;
            line(x, std::max(0.0, s.top - kTo), x, s.top - kFrom);
            line(x, bottom + kFrom, x, std::min(s.paper_h, bottom + kTo));
        }
        for (std::size_t i = 0; i <= s.down; ++i) {
            const double y = s.top + static_cast<double>(i) * s.card_h;
            line(std::max(0.0, s.left - kTo), y, s.left - kFrom, y);
            line(right + kFrom, y, std::min(s.paper_w, right + kTo), y);
        }
        out += "</svg>\n";
    }

    // The items of a character's cards, in order, each with its height on a card.
    void MakeItems(const CharacterView& view) {
        using namespace fixed;
        items_.clear();
        const bool all = view.labels().all_fields;
        for (FieldGroup group : {FieldGroup::attributes, FieldGroup::pools, FieldGroup::body,
                                 FieldGroup::bonuses, FieldGroup::extra_bonuses}) {
            if (!all && group == FieldGroup::bonuses) {
                const double lines = static_cast<double>(LinesOf(StatBonusesText(view), width_));
                items_.push_back({Item::stat, lines * kLine + kGroupGap});
            }
            const bool block = group == FieldGroup::bonuses || group == FieldGroup::extra_bonuses;
            if (block && !all) continue;
            const CellPlan plan = FixedCells(view, group, width_, repeats_);
            if (!plan.fields.empty()) items_.push_back({Item::cells, plan.height, group});
        }
        if (InputsOf(view).shown()) items_.push_back({Item::inputs, kLine + kGroupGap});
        const double per_row = std::max(1.0, std::floor((width_ + kGap) / kBox));
        ForEachTally(view, [&](const FieldSpec& field) {
            const double boxes =
                static_cast<double>(std::max<std::size_t>(1, BoxCount(view.Value(field))));
            Item item{Item::tally, kHeading + std::ceil(boxes / per_row) * kBox + kGroupGap};
            item.field = &field;
            items_.push_back(item);
        });
        items_.push_back({Item::notes_heading, kHeading});
        const std::span<const NoteGroup> groups = view.Groups(TextForm::readable);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            for (std::size_t n = 0; n < groups[g].notes.size(); ++n) {
                Item item{Item::text};
                item.note_group = g;
                item.note = n;
                item.to = groups[g].notes[n].text.size();
                items_.push_back(item);
            }
        }
        const std::span<const Detail> details = view.Details(TextForm::readable);
        if (!details.empty()) items_.push_back({Item::details_heading, kHeading});
        for (std::size_t d = 0; d < details.size(); ++d) {
            Item item{Item::text};
            item.detail = true;
            item.note_group = groups.size() + d;  // a group of its own
            item.note = d;
            item.to = details[d].text.size();
            items_.push_back(item);
        }
    }

    // The title and whole text of a text item: its note's group title and text, or its
    // detail's.
    static std::pair<std::string_view, std::string_view> TitleAndText(const CharacterView& view,
                                                                      const Item& item) {
        if (item.detail) {
            const Detail& detail = view.Details(TextForm::readable)[item.note];
            return {detail.title, detail.text};
        }
        const NoteGroup& group = view.Groups(TextForm::readable)[item.note_group];
        return {group.title, group.notes[item.note].text};
    }

    // The lines a note's part takes where it stands first (after its group's title) or not.
    std::vector<std::size_t> NoteLines(const CharacterView& view, const Item& item,
                                       bool titled) const {
        const auto [group_title, text] = TitleAndText(view, item);
        const double title = titled ? TextEm(std::string(group_title) + ": ", true) : 0;
        if (text.empty()) {  // a ruled line, under the title where it comes first
            std::vector<std::size_t> lines;
            if (titled) {
                lines = LineStarts(group_title, width_ / fixed::kText);
                lines.push_back(0);
            }
            return lines;
        }
        return LineStarts(text.substr(item.from, item.to - item.from), width_ / fixed::kText,
                          titled ? title : fixed::kIndent);
    }

    // The items dealt to cards: the index of each card's first item, then the items' end.
    void DealCards(const CharacterView& view) {
        using namespace fixed;
        firsts_.clear();
        firsts_.push_back(0);
        const double header = HeaderHeight(view);
        const double room = height_ - header - FooterHeight();
        double left = room;
        std::size_t last_group = SIZE_MAX;  // of the card's last note
        for (std::size_t i = 0; i < items_.size(); ++i) {
            Item& item = items_[i];
            const bool card_empty = firsts_.back() == i;
            if (item.kind == Item::text) {
                const bool titled = last_group != item.note_group || card_empty;
                const std::vector<std::size_t> starts = NoteLines(view, item, titled);
                item.height = static_cast<double>(starts.size() + 1) * kLine;
                const auto fit = static_cast<std::size_t>(std::floor(left / kLine));
                const bool splits =
                    item.height > left && item.to > item.from && fit >= 1 && fit <= starts.size();
                if (splits && (fit >= 2 || item.height > room)) {
                    // The lines that fit stay; the rest goes on to the next card.
                    Item rest = item;
                    rest.from = item.from + starts[fit - 1];
                    item.to = rest.from;
                    item.height = static_cast<double>(fit) * kLine;
                    left -= item.height;
                    last_group = item.note_group;
                    // (The insertion moves the items: `item` is not used after it.)
                    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
                    continue;
                }
            }
            if (item.height > left && !card_empty) {
                // A new card; the notes' heading goes with the first note.
                std::size_t first = i;
                const Item::Kind before = i > 0 ? items_[i - 1].kind : Item::ruled;
                if ((before == Item::notes_heading || before == Item::details_heading) &&
                    firsts_.back() < i - 1)
                    first = i - 1;
                firsts_.push_back(first);
                left = room;
                last_group = SIZE_MAX;
                i = first - 1;
                continue;
            }
            left -= item.height;
            if (item.kind == Item::text) last_group = item.note_group;
        }
        // Ruled lines fill what the last card leaves.
        const auto ruled = static_cast<std::size_t>(std::floor(left / kRuled));
        if (ruled > 0) {
            Item item{Item::ruled, static_cast<double>(ruled) * kRuled};
            item.lines = ruled;
            items_.push_back(item);
        }
        firsts_.push_back(items_.size());
    }

    double HeaderHeight(const CharacterView& view) const {
        using namespace fixed;
        // The name with ", 10 of 10" (which never breaks: no-break spaces here), on lines of
        // 9pt; the class title and seed line after it.
        const std::size_t name_lines =
            LineStarts(std::string(view.Name(TextForm::readable)) + ",\u00a010\u00a0of\u00a010",
                       width_ / (9.0 * 1.12))
                .size() +
            1;
        std::string meta(view.Title(TextForm::readable));
        meta += "   seed 4294967295, #100000000";
        return static_cast<double>(name_lines) * kNameLine +
               static_cast<double>(LinesOf(meta, width_)) * kLine + kHeaderRule;
    }

    double FooterHeight() const {
        if (rules_.empty()) return 0;
        return static_cast<double>(LinesOf("rules " + std::string(rules_), width_)) * fixed::kLine +
               fixed::kGroupGap;
    }

    // A character on cards of the run's size: as many as its items take, each saying which of
    // them it is.
    void SizedCards(const CharacterView& view, std::string& out) {
        MakeItems(view);
        DealCards(view);
        const std::size_t cards = firsts_.size() - 1;
        for (std::size_t card = 0; card < cards; ++card) {
            if (on_sheet_ == 0) OpenSheet(out);
            out += "<article class=\"card sized\">\n";
            AppendHeader(view, card + 1, cards, out);
            bool in_notes = false;
            enum { none, notes, details } open_list = none;
            std::size_t open_group = SIZE_MAX;
            auto close_list = [&] {
                if (open_group != SIZE_MAX) out += "</div>\n";
                if (open_list != none) out += "</dl>\n";
                open_group = SIZE_MAX;
                open_list = none;
            };
            auto open_notes = [&] {
                if (in_notes) return;
                out += "<div class=\"notes\">\n";
                in_notes = true;
            };
            for (std::size_t i = firsts_[card]; i < firsts_[card + 1]; ++i) {
                const Item& item = items_[i];
                switch (item.kind) {
                    case Item::cells:
                        AppendCells(out, view, item.group,
                                    FixedCells(view, item.group, width_, repeats_), repeats_);
                        break;
                    case Item::stat:
                        AppendStatBonuses(out, view, repeats_);
                        break;
                    case Item::inputs:
                        AppendInputsLine(view, out);
                        break;
                    case Item::tally:
                        AppendTally(out, view, *item.field, repeats_);
                        break;
                    case Item::notes_heading:
                        open_notes();
                        out += "<h3>Notes (";
                        AppendInt(out, static_cast<long long>(view.NoteCount()));
                        out += ")</h3>\n";
                        break;
                    case Item::details_heading:
                        open_notes();
                        close_list();
                        out += "<h3 class=\"details\">Details</h3>\n";
                        break;
                    case Item::text: {
                        open_notes();
                        if (open_list != (item.detail ? details : notes)) {
                            close_list();
                            out += item.detail
                                       ? std::string_view("<dl class=\"notes-list details\">\n")
                                       : std::string_view("<dl class=\"notes-list\">\n");
                            open_list = item.detail ? details : notes;
                        }
                        const auto [title, text] = TitleAndText(view, item);
                        if (open_group != item.note_group) {
                            if (open_group != SIZE_MAX) out += "</div>\n";
                            out += "<div><dt>";
                            AppendHtml(out, title);
                            out += "</dt>";
                            open_group = item.note_group;
                        }
                        AppendNoteText(out, text.substr(item.from, item.to - item.from));
                        break;
                    }
                    case Item::ruled:
                        close_list();
                        AppendRuledLines(out, item.lines);
                        break;
                }
            }
            close_list();
            if (in_notes) out += "</div>\n";
            AppendFooter(out, rules_);
            if (chrome_ != nullptr && card + 1 == cards) chrome_->CardEnd(view, out);
            out += "</article>\n";
            if (++on_sheet_ == sheet_.across * sheet_.down) CloseSheet(out);
        }
    }

    std::string_view rules_;
    const HtmlChrome* chrome_ = nullptr;
    CardSize size_ = CardSize::flow;
    Sheet sheet_;
    double width_ = 0, height_ = 0;  // pt: what a card of the size holds
    std::size_t on_sheet_ = 0;       // cards on the open sheet
    std::vector<Item> items_;
    std::vector<std::size_t> firsts_;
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
    if (run != nullptr) AppendRunStyle(out, *run);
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
