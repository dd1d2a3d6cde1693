// The summary as text: the run's name, the class counts with bars, and a row per field with its
// minimum, mean, maximum and a histogram drawn in characters, then each table drawn from with
// each row's count, share and expected share, and the rules library's tables where they are not
// counted.
#include <fmt/format.h>

#include <algorithm>

#include "host/formats/formats.h"
#include "host/formats/summary.h"
#include "host/view/text.h"

namespace host {
namespace {
constexpr std::size_t kLeastLabelColumns = 18;

// Each table drawn from: its title, name and draws, then a row per row with its count, its share
// of the draws and, where it has one, its expected share.
void AppendTextTables(std::string& out, const Stats& stats) {
    auto it = std::back_inserter(out);
    bool first = true;
    for (const TableStats& table : stats.tables) {
        if (!TableShown(stats, table)) continue;
        if (first) out += "\nTables\n";
        first = false;
        fmt::format_to(it, "  {} ({}): {} draws\n", MakeText(table.title, TextForm::readable),
                       table.name, table.draws);
        std::vector<std::string> texts;
        std::size_t width = 0;
        for (const std::string_view row : table.texts) {
            texts.push_back(MakeText(row, TextForm::readable));
            width = std::max(width, TextColumns(texts.back()));
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::int64_t count = table.counts[i];
            fmt::format_to(it, "    {}{}{:8} {:6.1f}%", texts[i],
                           std::string(width - TextColumns(texts[i]), ' '), count,
                           100.0 * Share(count, table.draws));
            if (!table.expected.empty())
                fmt::format_to(it, "  expected {:5.1f}%", 100.0 * table.expected[i]);
            out += '\n';
        }
    }
    if (stats.dealt_uncounted)
        fmt::format_to(it,
                       "\nNot counted: the rules library's tables ({}); it does not log the "
                       "rows it deals\n",
                       TableList());
}

}  // namespace

void AppendTextSummary(std::string& out, const Stats& stats, const RunInfo& run) {
    auto it = std::back_inserter(out);
    fmt::format_to(it, "{} x {}\n\nClasses\n", stats.characters,
                   MakeText(RunName(run), TextForm::readable));
    const std::vector<ClassCount> classes = ClassCounts(stats);
    std::size_t width = 0;
    std::int64_t most = 1;
    for (const ClassCount& c : classes) {
        width = std::max(width, TextColumns(c.name));
        most = std::max(most, c.count);
    }
    for (const ClassCount& c : classes) {
        const double share = stats.characters > 0 ? 100.0 * static_cast<double>(c.count) /
                                                        static_cast<double>(stats.characters)
                                                  : 0.0;
        fmt::format_to(it, "  {}{}{:8} {:6.1f}%  {}\n", c.name,
                       std::string(width - TextColumns(c.name), ' '), c.count, share,
                       std::string(static_cast<std::size_t>(c.count * 30 / most), '#'));
    }
    // The label column is as wide as the widest shown label, so the numbers stay in columns.
    std::size_t label_columns = kLeastLabelColumns;
    for (std::size_t i = 0; i < kStatFields; ++i)
        if (StatShown(stats, run.kind, i))
            label_columns = std::max(label_columns, TextColumns(StatLabel(*run.labels, i)));
    out += "\nFields";
    out.append(2 + label_columns + 8 - 3 - 6, ' ');  // "min" ends over the minimum's column
    out += "min       mean        max  histogram, min to max\n";
    for (std::size_t i = 0; i < kStatFields; ++i) {
        if (!StatShown(stats, run.kind, i)) continue;
        const FieldStats& field = stats.fields[i];
        const std::string_view label = StatLabel(*run.labels, i);
        fmt::format_to(it, "  {}{}{:8} {:10.2f} {:10}  |{}|\n", label,
                       std::string(label_columns - TextColumns(label), ' '), field.min, Mean(field),
                       field.max, Histogram(Bins(field), 20));
    }
    AppendTextTables(out, stats);
}

std::unique_ptr<Format> MakeTextSummary() {
    return MakeSummary<AppendTextSummary>();
}

}  // namespace host
