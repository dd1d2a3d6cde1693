// The summary as a whole HTML page: the class shares and the histogram of each field that the
// kind writes (and the note count) as inline SVG bars with their axis values, and each table
// drawn from with its rows' counts and expected shares. Once per run, so
// its parts are built as strings.
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/formats/formats.h"
#include "host/formats/html.h"
#include "host/formats/summary.h"
#include "host/formats/write.h"

namespace host {
namespace {

// A fixed-point number with `digits` decimals, through fmt, which writes the bytes that
// std::to_chars does, on every standard library (some lack to_chars for floating point).
std::string Fixed(double value, int digits) {
    return fmt::format("{:.{}f}", value, digits);
}

// At most this many bars per histogram: consecutive bins share a bar when there are more.
constexpr std::int64_t kMaxBars = 24;

// Histograms of at most this many values label each bar with its value.
constexpr std::size_t kLabelledBars = 12;

std::string Range(const HistogramBin& bin) {
    if (bin.low == bin.high) return std::to_string(bin.low);
    return std::to_string(bin.low) + "\xe2\x80\x93" + std::to_string(bin.high);  // en dash
}

// An SVG text element at (x, y).
void SvgText(std::string& out, double x, double y, std::string_view anchor, std::string_view text,
             std::string_view extra = {}) {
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
    std::vector<ClassCount> classes = ClassCounts(stats);
    std::stable_sort(classes.begin(), classes.end(), [](const ClassCount& a, const ClassCount& b) {
        return a.count != b.count ? a.count > b.count : a.name < b.name;
    });
    std::int64_t most = 1;
    for (const ClassCount& c : classes)
        most = std::max(most, c.count);
    constexpr double kWidth = 720, kRow = 22, kLabel = 270, kBar = 300;
    const double height = kRow * static_cast<double>(classes.size()) + 4;
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                      Fixed(kWidth, 0) + ' ' + Fixed(height, 0) +
                      "\" role=\"img\" aria-label=\"Class shares\">";
    double y = 2;
    for (const ClassCount& c : classes) {
        const double share = stats.characters > 0 ? 100.0 * static_cast<double>(c.count) /
                                                        static_cast<double>(stats.characters)
                                                  : 0.0;
        const double w = kBar * static_cast<double>(c.count) / static_cast<double>(most);
        SvgText(out, 0, y + 15, "start", c.name);
        out += "<rect x=\"" + Fixed(kLabel, 1) + "\" y=\"" + Fixed(y + 3, 1) + "\" width=\"" +
               Fixed(w, 1) + "\" height=\"" + Fixed(kRow - 6, 1) +
               "\" fill=\"none\" stroke=\"#000\" stroke-width=\"1.2\"/>";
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
    const double plot_w = kWidth - kLeft - kRight;
    const double plot_h = kHeight - kTop - kBottom;
    std::int64_t fullest = 1;
    for (const HistogramBin& bin : bins)
        fullest = std::max(fullest, bin.count);
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                      Fixed(kWidth, 0) + ' ' + Fixed(kHeight, 0) + "\" role=\"img\" aria-label=\"" +
                      HtmlEscape(label) + " histogram\">";
    const double step = plot_w / static_cast<double>(std::max<std::size_t>(1, bins.size()));
    const double gap = step > 6 ? 1.5 : 0.5;
    for (std::size_t i = 0; i < bins.size(); ++i) {
        const HistogramBin& bin = bins[i];
        const double h = plot_h * static_cast<double>(bin.count) / static_cast<double>(fullest);
        const double x = kLeft + step * static_cast<double>(i) + gap / 2;
        out += "<rect x=\"" + Fixed(x, 2) + "\" y=\"" + Fixed(kTop + plot_h - h, 2) +
               "\" width=\"" + Fixed(step - gap, 2) + "\" height=\"" + Fixed(h, 2) +
               "\" fill=\"#fff\" stroke=\"#000\" stroke-width=\"1\"><title>";
        out += HtmlEscape(Range(bin) + ": " + std::to_string(bin.count));
        out += "</title></rect>";
    }
    const std::string axis = "\" stroke=\"#000\" stroke-width=\"1\"/>";
    out += "<line x1=\"" + Fixed(kLeft, 1) + "\" y1=\"" + Fixed(kTop + plot_h, 1) + "\" x2=\"" +
           Fixed(kLeft + plot_w, 1) + "\" y2=\"" + Fixed(kTop + plot_h, 1) + axis;
    out += "<line x1=\"" + Fixed(kLeft, 1) + "\" y1=\"" + Fixed(kTop, 1) + "\" x2=\"" +
           Fixed(kLeft, 1) + "\" y2=\"" + Fixed(kTop + plot_h, 1) + axis;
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
    if (each) {
        for (std::size_t i = 0; i < bins.size(); ++i) {
            SvgText(out, kLeft + step * (static_cast<double>(i) + 0.5), kHeight - 5, "middle",
                    std::to_string(bins[i].low), small);
        }
    } else if (!bins.empty()) {
        SvgText(out, kLeft, kHeight - 5, "start", std::to_string(bins.front().low), small);
        SvgText(out, kLeft + plot_w, kHeight - 5, "end", std::to_string(bins.back().high), small);
    }
    out += "</svg>";
    return out;
}

// Each table drawn from as an HTML table: a row per row with its count, its share of the draws
// and its expected share where it has one; then the tables not counted, where there are.
void AppendTableSections(std::string& out, const Stats& stats) {
    bool first = true;
    for (const TableStats& table : stats.tables) {
        if (!TableShown(stats, table)) continue;
        if (first) out += "<section class=\"tables\">\n<h2>Tables</h2>\n";
        first = false;
        out += "<table><caption>";
        out += HtmlEscape(MakeText(table.title, TextForm::utf8));
        out += " (";
        out += HtmlEscape(table.name);
        out += "), " + std::to_string(table.draws) + " draws</caption>\n";
        out += "<tr><th>row</th><th>count</th><th>share</th>";
        if (!table.expected.empty()) out += "<th>expected</th>";
        out += "</tr>\n";
        for (std::size_t i = 0; i < table.texts.size(); ++i) {
            out += "<tr><td>";
            out += HtmlEscape(MakeText(table.texts[i], TextForm::utf8));
            out += "</td><td>" + std::to_string(table.counts[i]) + "</td><td>" +
                   Fixed(100.0 * Share(table.counts[i], table.draws), 1) + "%</td>";
            if (!table.expected.empty())
                out += "<td>" + Fixed(100.0 * table.expected[i], 1) + "%</td>";
            out += "</tr>\n";
        }
        out += "</table>\n";
    }
    if (stats.dealt_uncounted) {
        if (first) out += "<section class=\"tables\">\n<h2>Tables</h2>\n";
        first = false;
        out += "<p>Not counted: the rules library's tables (" + HtmlEscape(TableList()) +
               "); it does not log the rows it deals</p>\n";
    }
    if (!first) out += "</section>\n";
}

}  // namespace

void AppendSummaryPage(std::string& out, const Stats& stats, const RunInfo& run) {
    AppendHtmlHead(
        out,
        MakeText("Summary of " + std::to_string(stats.characters) + " \xc3\x97 " + RunName(run),
                 TextForm::readable),
        "summary", &run);
    out += "<main>\n<section class=\"classes\">\n<h2>Classes</h2>\n";
    out += ClassChart(stats);
    out += "\n</section>\n<section>\n<h2>Fields</h2>\n<div class=\"fields\">\n";
    for (std::size_t i = 0; i < kStatFields; ++i) {
        if (!StatShown(stats, run.kind, i)) continue;
        const FieldStats& field = stats.fields[i];
        const std::string label(StatLabel(*run.labels, i));
        const double mean = Mean(field);
        out += "<figure><figcaption><b>";
        out += HtmlEscape(label);
        out += "</b> min ";
        AppendInt(out, field.min);
        out += ", mean " + Fixed(mean, 2) + ", max ";
        AppendInt(out, field.max);
        out += "</figcaption>";
        out += FieldChart(label, Regroup(Bins(field), kMaxBars));
        out += "</figure>\n";
    }
    out += "</div>\n</section>\n";
    AppendTableSections(out, stats);
    out += "</main>\n";
    AppendHtmlTail(out, &run);
}

std::unique_ptr<Format> MakeHtmlSummary() {
    return MakeSummary<AppendSummaryPage>();
}

}  // namespace host
