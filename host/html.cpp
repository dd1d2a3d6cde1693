/*
 * Builds the HTML pages as strings, in two ways that share Head and its style sheet. A card page
 * is the output of HtmlBegin, then one HtmlCard per character, then HtmlEnd, joined in that order,
 * since the first opens elements that the last closes; HtmlStatsPage returns a complete page by
 * itself. Labels, titles and notes go through HtmlEscape where they enter the markup, while
 * numbers are appended as they are. The helpers pass no state to each other beyond the string
 * being built and the layout constants, so the page's structure rests on each function closing
 * what it opens.
 */
#include "host/html.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <vector>

#include "host/fields.h"
#include "host/text.h"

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
                                 font-variant-numeric: tabular-nums; white-space: nowrap; }
table.block th { font-size: .68em; font-weight: normal; }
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

// Decimal digits and a minus sign mean nothing in markup, so numbers skip HtmlEscape.
void AppendInt(std::string& out, long long value) {
    out += std::to_string(value);
}

// A fixed-point number with `digits` decimals.
std::string Fixed(double value, int digits) {
    // to_chars ignores the locale, so the decimal separator is a point, as SVG coordinates need.
    // Sixty-four characters are ample for the chart sizes and percentages passed here.
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    // A value with too many digits for the buffer, such as 1e300, falls back to to_string, which
    // ignores `digits` and writes six decimals.
    if (error != std::errc()) return std::to_string(value);
    return std::string(buffer, end);
}

// Leaves <body> open for the caller to close. Only `title` is escaped, once for the tab and once
// for the heading; `body_class` goes in raw, so pass a plain literal. The class also selects rules
// in kStyle: "summary" turns on those that begin with .summary.
std::string Head(std::string_view title, std::string_view body_class) {
    std::string out =
        "<!DOCTYPE html>\n"
        "<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n<title>";
    out += HtmlEscape(title);
    out += "</title>\n<style>";
    out += kStyle;
    out += "</style>\n</head>\n<body class=\"";
    out += body_class;
    out += "\">\n<h1>";
    out += HtmlEscape(title);
    out += "</h1>\n";
    return out;
}

// Numbers never break across lines, so wide ones get fewer columns. Widths in em of the card's
// font: the numbers column is at most 23em; a bold digit or sign takes about 0.62em.
constexpr double kNumbersWidth = 23.0;
constexpr double kDigitWidth = 0.62;

// The widest of the values' decimal forms, in characters.
std::size_t Widest(const std::vector<std::string>& values) {
    // Byte counts equal character counts here because the values are plain ASCII decimals. No
    // values give 0.
    std::size_t widest = 0;
    for (const std::string& value : values)
        widest = std::max(widest, value.size());
    return widest;
}

// The fields of `group` that the kind writes, as labelled cells. The attributes sit in a grid of
// four columns (two when a value is too wide for four); the cells of other groups share their
// row by the width of their contents.
void AppendCells(std::string& out, const Character& character, FieldGroup group,
                 std::string_view heading) {
    // `values` is filled in the order of `fields`, so one index serves both below.
    const std::vector<const FieldSpec*> fields = KindFields(character.kind, {group});
    std::vector<std::string> values;
    for (const FieldSpec* field : fields)
        values.push_back(std::to_string(FieldValue(character.record, *field)));
    // A group of which the kind writes nothing leaves no heading and no empty list behind.
    if (fields.empty()) return;
    out += "<h3>";
    out += heading;
    // The test for two columns compares the widest value, at the 1.15em of a cell's dd, with a
    // quarter of the column less 0.6em. That limit is 23 / 4 - 0.6 = 5.15em: seven characters need
    // 7 * 0.62 * 1.15 = 4.99em and keep four columns, eight need 5.70em and get two. Change the
    // font size of `.cells dd` or the grid's column count in kStyle and this formula must follow.
    if (group != FieldGroup::attributes) {
        out += "</h3>\n<dl class=\"cells flow\">";
    } else if (static_cast<double>(Widest(values)) * kDigitWidth * 1.15 > kNumbersWidth / 4 - 0.6) {
        out += "</h3>\n<dl class=\"cells two\">";
    } else {
        out += "</h3>\n<dl class=\"cells\">";
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        out += "<div><dt>";
        out += HtmlEscape(fields[i]->label);
        out += "</dt><dd>";
        out += values[i];
        out += "</dd></div>";
    }
    out += "</dl>\n";
}

// A bonus block as a small table: the element numbers over their values, in as many rows of
// columns as the widest value needs to stay on one line.
void AppendBlock(std::string& out, const Character& character, FieldGroup group,
                 std::string_view caption) {
    std::vector<int> numbers;
    std::vector<std::string> values;
    // Position within the group, counted over all its fields. It goes up before the KindWrites
    // test so that a skipped field still uses its number: if a kind leaves out the second of
    // three, the headings read 1 and 3.
    int n = 0;
    for (const FieldSpec& field : AllFields()) {
        if (field.group != group) continue;
        ++n;
        if (!KindWrites(character.kind, field)) continue;
        numbers.push_back(n);
        values.push_back(std::to_string(FieldValue(character.record, field)));
    }
    // Besides avoiding an empty table, this return keeps the clamp below valid, as its upper bound
    // must not be less than 1.
    if (numbers.empty()) return;
    // Width of one cell in em, with 0.45 added to the digits for the space around them. Values of
    // up to three characters give 3 * 0.62 + 0.45 = 2.31em, and 23 / 2.31 rounds down to 9
    // columns.
    const double cell = static_cast<double>(Widest(values)) * kDigitWidth + 0.45;
    // The lower bound of 1 keeps a very wide value from giving zero columns, with which the loop
    // below would never advance. The upper bound stops a short block from getting more columns
    // than it has values.
    const std::size_t columns =
        std::clamp<std::size_t>(static_cast<std::size_t>(kNumbersWidth / cell), 1, numbers.size());
    out += "<table class=\"block\"><caption>";
    out += caption;
    out += "</caption>";
    // Each pass writes two table rows, the numbers and then their values. Twenty values in 9
    // columns make three passes, of 9, 9 and 2.
    for (std::size_t first = 0; first < numbers.size(); first += columns) {
        const std::size_t end = std::min(numbers.size(), first + columns);
        out += "<tr>";
        for (std::size_t i = first; i < end; ++i) {
            out += "<th>";
            AppendInt(out, numbers[i]);
            out += "</th>";
        }
        // Fills a short last pass with empty cells so that every row has the same number of
        // columns: with 2 of 9 used, 7 are added. The value row below must be padded by the same
        // count.
        for (std::size_t i = end; i < first + columns && first > 0; ++i)
            out += "<th></th>";
        out += "</tr><tr>";
        for (std::size_t i = first; i < end; ++i)
            out += "<td>" + values[i] + "</td>";
        for (std::size_t i = end; i < first + columns && first > 0; ++i)
            out += "<td></td>";
        out += "</tr>";
    }
    out += "</table>\n";
}

// One title with the texts that follow it. The strings are copies in unescaped form; HtmlCard
// escapes them as it writes them.
struct NoteGroup {
    std::string title;
    std::vector<std::string> texts;  // empty texts left out
};

// Consecutive notes with one title become one group.
std::vector<NoteGroup> GroupNotes(const SpecNode* notes) {
    std::vector<NoteGroup> groups;
    for (const SpecNode* node = notes; node != nullptr; node = node->next) {
        std::string title = FieldText(node->data.title);
        // Only the last group is compared, which keeps the notes in their order: titles A, A, B, A
        // give three groups, not two. The empty() test must come first, because back() on an empty
        // vector is undefined.
        if (groups.empty() || groups.back().title != title)
            groups.push_back({std::move(title), {}});
        // The group already exists at this point, so a note without text still shows its title.
        std::string text = FieldText(node->data.text);
        if (!text.empty()) groups.back().texts.push_back(std::move(text));
    }
    return groups;
}

// At most this many bars per histogram: consecutive bins share a bar when there are more.
constexpr std::int64_t kMaxBars = 24;

// Histograms of at most this many values label each bar with its value.
constexpr std::size_t kLabelledBars = 12;

// The en dash keeps the separator distinct from a minus sign, as in -3–-1. The result is UTF-8,
// which matches the charset that Head declares.
std::string Range(const HistogramBin& bin) {
    if (bin.low == bin.high) return std::to_string(bin.low);
    return std::to_string(bin.low) + "\xe2\x80\x93" + std::to_string(bin.high);  // en dash
}

// An SVG text element at (x, y).
void SvgText(std::string& out, double x, double y, std::string_view anchor, std::string_view text,
             std::string_view extra = {}) {
    // Only `text` is escaped. `anchor` and `extra` are written raw into the tag, so they must be
    // well-formed attribute text such as the literals passed here. `y` is the baseline of the
    // text, not its top.
    out += "<text x=\"" + Fixed(x, 1) + "\" y=\"" + Fixed(y, 1) + "\" text-anchor=\"";
    out += anchor;
    out += '"';
    if (!extra.empty()) {
        out += ' ';
        out += extra;
    }
    out += '>';
    out += HtmlEscape(text);
    out += "</text>";
}

// The class shares as horizontal bars, one row per class, the most frequent first.
std::string ClassChart(const Stats& stats) {
    // Works on a list sorted by falling count; equal counts are ordered by name, so the chart does
    // not depend on the order in which ClassCounts lists them.
    std::vector<ClassCount> classes = ClassCounts(stats);
    std::stable_sort(classes.begin(), classes.end(), [](const ClassCount& a, const ClassCount& b) {
        return a.count != b.count ? a.count > b.count : a.name < b.name;
    });
    // Starts at 1, not 0, because the bar widths are divided by it.
    std::int64_t most = 1;
    for (const ClassCount& c : classes)
        most = std::max(most, c.count);
    // Units of the viewBox, which the style sheet scales to the page width. Names take the first
    // 270, bars at most the next 300, and the remaining 150 hold the count and share after the
    // longest bar.
    constexpr double kWidth = 720, kRow = 22, kLabel = 270, kBar = 300;
    // The 4 extra units are the margin of 2 above the first row, where `y` starts, and 2 below the
    // last. Three classes give 3 * 22 + 4 = 70.
    const double height = kRow * static_cast<double>(classes.size()) + 4;
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                      Fixed(kWidth, 0) + ' ' + Fixed(height, 0) +
                      "\" role=\"img\" aria-label=\"Class shares\">";
    double y = 2;
    for (const ClassCount& c : classes) {
        // The printed share is of all characters, while the bar below is scaled to the most
        // frequent class. With 100 characters and classes of 50 and 20, the bars are 300 and 120
        // units long and the labels say 50.0% and 20.0%.
        const double share = stats.characters > 0 ? 100.0 * static_cast<double>(c.count) /
                                                        static_cast<double>(stats.characters)
                                                  : 0.0;
        const double w = kBar * static_cast<double>(c.count) / static_cast<double>(most);
        SvgText(out, 0, y + 15, "start", c.name);
        out += "<rect x=\"" + Fixed(kLabel, 1) + "\" y=\"" + Fixed(y + 3, 1) + "\" width=\"" +
               Fixed(w, 1) + "\" height=\"" + Fixed(kRow - 6, 1) +
               "\" fill=\"none\" stroke=\"#000\" stroke-width=\"1.2\"/>";
        // The same rectangle again, now filled with the hatch pattern. The pattern is defined
        // after the loop, which works because SVG looks it up by id. Ids are shared by the whole
        // page, so another inline chart must not define a different "hatch".
        out += "<rect x=\"" + Fixed(kLabel, 1) + "\" y=\"" + Fixed(y + 3, 1) + "\" width=\"" +
               Fixed(w, 1) + "\" height=\"" + Fixed(kRow - 6, 1) +
               "\" fill=\"url(#hatch)\" stroke=\"none\"/>";
        SvgText(out, kLabel + w + 6, y + 15, "start",
                std::to_string(c.count) + " (" + Fixed(share, 1) + "%)");
        y += kRow;
    }
    out +=
        "<defs><pattern id=\"hatch\" width=\"4\" height=\"4\" patternUnits=\"userSpaceOnUse\">"
        "<path d=\"M0 4L4 0\" stroke=\"#000\" stroke-width=\"0.8\"/></pattern></defs>";
    out += "</svg>";
    return out;
}

// One field's histogram: a bar per bin, the counts' axis from 0 to the fullest bin, the value
// axis from the minimum to the maximum.
std::string FieldChart(const std::string& label, const std::vector<HistogramBin>& bins) {
    constexpr double kWidth = 340, kHeight = 120, kLeft = 40, kRight = 8, kTop = 8, kBottom = 20;
    // With these margins the plot is 292 wide and 92 high; the bottom margin holds the value
    // labels and the left one the counts.
    const double plot_w = kWidth - kLeft - kRight;
    const double plot_h = kHeight - kTop - kBottom;
    // Never below 1, so that the bar heights can be divided by it even when there are no bins.
    std::int64_t fullest = 1;
    for (const HistogramBin& bin : bins)
        fullest = std::max(fullest, bin.count);
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                      Fixed(kWidth, 0) + ' ' + Fixed(kHeight, 0) + "\" role=\"img\" aria-label=\"" +
                      HtmlEscape(label) + " histogram\">";
    // Each bin gets an equal share of the width, and the max avoids a division by zero without
    // bins. Twenty-four bars give a step of 12.17 and, less the gap of 1.5, bars 10.67 wide. The
    // narrower gap applies from 49 bins on, where the step drops below 6.
    const double step = plot_w / static_cast<double>(std::max<std::size_t>(1, bins.size()));
    const double gap = step > 6 ? 1.5 : 0.5;
    for (std::size_t i = 0; i < bins.size(); ++i) {
        const HistogramBin& bin = bins[i];
        // SVG's y axis points down, so a bar's top edge is the plot's bottom minus its height. A
        // bin half as full as the fullest has h = 46 and starts at y = 8 + 92 - 46 = 54.
        const double h = plot_h * static_cast<double>(bin.count) / static_cast<double>(fullest);
        // Half the gap on each side centres the bar in its step, which is where the per-bar labels
        // below are centred too.
        const double x = kLeft + step * static_cast<double>(i) + gap / 2;
        out += "<rect x=\"" + Fixed(x, 2) + "\" y=\"" + Fixed(kTop + plot_h - h, 2) +
               "\" width=\"" + Fixed(step - gap, 2) + "\" height=\"" + Fixed(h, 2) +
               "\" fill=\"#fff\" stroke=\"#000\" stroke-width=\"1\"><title>";
        // A <title> inside a shape is shown by browsers as a tooltip, for example "3–5: 12" for
        // twelve characters with values from 3 to 5.
        out += HtmlEscape(Range(bin) + ": " + std::to_string(bin.count));
        out += "</title></rect>";
    }
    const std::string axis = "\" stroke=\"#000\" stroke-width=\"1\"/>";
    out += "<line x1=\"" + Fixed(kLeft, 1) + "\" y1=\"" + Fixed(kTop + plot_h, 1) + "\" x2=\"" +
           Fixed(kLeft + plot_w, 1) + "\" y2=\"" + Fixed(kTop + plot_h, 1) + axis;
    out += "<line x1=\"" + Fixed(kLeft, 1) + "\" y1=\"" + Fixed(kTop, 1) + "\" x2=\"" +
           Fixed(kLeft, 1) + "\" y2=\"" + Fixed(kTop + plot_h, 1) + axis;
    // A short tick at the height of the fullest bin, beside the label with its count.
    out += "<line x1=\"" + Fixed(kLeft - 3, 1) + "\" y1=\"" + Fixed(kTop, 1) + "\" x2=\"" +
           Fixed(kLeft, 1) + "\" y2=\"" + Fixed(kTop, 1) + axis;
    const std::string_view small = "font-size=\"11\"";
    SvgText(out, kLeft - 5, kTop + 4, "end", std::to_string(fullest), small);
    SvgText(out, kLeft - 5, kTop + plot_h + 1, "end", "0", small);
    // A few bars of one value each carry their value; otherwise the axis runs from the minimum
    // at its left end to the maximum at its right.
    const bool each = bins.size() <= kLabelledBars &&
                      std::all_of(bins.begin(), bins.end(),
                                  [](const HistogramBin& bin) { return bin.low == bin.high; });
    // With no bins the test is true as well, and the loop then writes nothing.
    if (each) {
        for (std::size_t i = 0; i < bins.size(); ++i) {
            SvgText(out, kLeft + step * (static_cast<double>(i) + 0.5), kHeight - 5, "middle",
                    std::to_string(bins[i].low), small);
        }
    } else if (!bins.empty()) {
        // Taking the ends of the axis from the first and last bin relies on the bins being in
        // ascending order.
        SvgText(out, kLeft, kHeight - 5, "start", std::to_string(bins.front().low), small);
        SvgText(out, kLeft + plot_w, kHeight - 5, "end", std::to_string(bins.back().high), small);
    }
    out += "</svg>";
    return out;
}

}  // namespace

// SafeText runs first, so whatever it returns is escaped too. Escaping is a single pass and must
// be applied once: a second call would turn "&lt;" into "&amp;lt;". Bytes of multi-byte UTF-8
// characters match none of the cases and pass through whole.
std::string HtmlEscape(std::string_view text) {
    const std::string safe = SafeText(text);
    std::string out;
    out.reserve(safe.size());
    for (char c : safe) {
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
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Where KindName gives "monster", a count of 3 and seed 7 make "3 monsters, seed 7"; a count of 1
// drops the "s" and 0 keeps it. The <main> opened here stays open until HtmlEnd.
std::string HtmlBegin(const RunInfo& run) {
    const std::string title = std::to_string(run.count) + ' ' + KindName(run.kind) +
                              (run.count == 1 ? "" : "s") + ", seed " + std::to_string(run.seed);
    return Head(title, "cards") + "<main>\n";
}

// The sheet holds two sibling blocks, numbers and notes, that the style sheet sets side by side.
// The helpers append straight to `out`, so the order of the calls is the order on the card.
std::string HtmlCard(const Character& character, const CharacterId& id) {
    const Record& r = character.record;
    std::string out = "<article class=\"card\">\n<header><h2>";
    out += HtmlEscape(CharacterTitle(character));
    out += "</h2><p class=\"seed\">";
    out += HtmlEscape(SeedLine(id));
    out += "</p></header>\n<div class=\"sheet\">\n<div class=\"numbers\">\n";
    AppendCells(out, character, FieldGroup::attributes, "Attributes");
    AppendCells(out, character, FieldGroup::pools, "Pools");
    AppendCells(out, character, FieldGroup::body, "Body");
    AppendBlock(out, character, FieldGroup::bonuses, "Bonuses");
    AppendBlock(out, character, FieldGroup::extra_bonuses, "Extra bonuses");
    // Tested on the record itself and not through KindWrites, so inputs show for any kind. One
    // nonzero value is enough to print both: 0 and -2 give "a 0, b -2".
    if (r.bonus_input_a != 0 || r.bonus_input_b != 0) {
        out += "<p class=\"inputs\">Bonus inputs: a ";
        AppendInt(out, r.bonus_input_a);
        out += ", b ";
        AppendInt(out, r.bonus_input_b);
        out += "</p>\n";
    }
    out += "</div>\n<div class=\"notes\">\n<h3>Notes (";
    // The number comes from the record's note list, not from the groups, so it can exceed the
    // number of titles shown below.
    AppendInt(out, static_cast<long long>(CountNotes(r.notes)));
    out += ")</h3>\n<dl class=\"notes-list\">\n";
    for (const NoteGroup& group : GroupNotes(r.notes)) {
        out += "<dt>";
        out += HtmlEscape(group.title);
        out += "</dt>";
        // A group whose notes all had empty text writes its title alone.
        for (const std::string& text : group.texts) {
            out += "<dd>";
            out += HtmlEscape(text);
            out += "</dd>";
        }
        out += '\n';
    }
    out += "</dl>\n</div>\n</div>\n</article>\n";
    return out;
}

// Call it once after the last card, even if there were none. The run information is not needed to
// close the page.
std::string HtmlEnd(const RunInfo&) {
    return "</main>\n</body>\n</html>\n";
}

// Needs neither HtmlBegin nor HtmlEnd. `what` is escaped by Head as part of the title, so pass it
// raw: "monster, seed 7" for 1000 characters gives "Summary of 1000 × monster, seed 7".
std::string HtmlStatsPage(const Stats& stats, Kind kind, const std::string& what) {
    std::string out =
        Head("Summary of " + std::to_string(stats.characters) + " \xc3\x97 " + what, "summary");
    out += "<main>\n<section class=\"classes\">\n<h2>Classes</h2>\n";
    out += ClassChart(stats);
    out += "\n</section>\n<section>\n<h2>Fields</h2>\n<div class=\"fields\">\n";
    // One index addresses the statistics, their labels and their field specs, so these three must
    // keep the same order.
    for (std::size_t i = 0; i < kStatFields; ++i) {
        const FieldStats& field = stats.fields[i];
        const std::string label = StatLabels()[i];
        // The note count is always shown, a record field where the kind writes it.
        const FieldSpec* spec = StatField(i);
        // A field without values has no minimum, mean or histogram to draw. A null `spec` means
        // there is no record field to ask KindWrites about.
        if (field.n == 0 || (spec != nullptr && !KindWrites(kind, *spec))) continue;
        const double mean = Mean(field);
        out += "<figure><figcaption><b>";
        out += HtmlEscape(label);
        out += "</b> min ";
        AppendInt(out, field.min);
        out += ", mean " + Fixed(mean, 2) + ", max ";
        AppendInt(out, field.max);
        out += "</figcaption>";
        // Regrouping affects only the bars; the minimum, mean and maximum in the caption come from
        // the ungrouped statistics. FieldChart escapes the label itself, so it gets the raw one.
        out += FieldChart(label, Regroup(Bins(field), kMaxBars));
        out += "</figure>\n";
    }
    out += "</div>\n</section>\n</main>\n</body>\n</html>\n";
    return out;
}

}  // namespace host
