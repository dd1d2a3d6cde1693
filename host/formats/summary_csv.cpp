// The summary as CSV (RFC 4180 quoting, CRLF): one rectangular table in long form, the header
// "section,field,label,low,high,mean,count,share,rules" and one row a fact:
//   class  a class title in `label`, its `count` and its `share` of the characters;
//   field  a field's key in `field`, its label, its minimum (`low`), maximum (`high`), `mean` and
//          the number of values (`count`);
//   bin    a bin of that field's histogram, from `low` to `high` both included, with its `count`
//          and its `share` of the field's values; the bins run from the minimum to the maximum,
//          empty bins included.
//   table  a table drawn from: its name in `field`, its title in `label`, its draws in `count`;
//   row    a row of that table: its text in `label`, its `count` and its `share` of the table's
//          draws, and in `mean` its expected share where it has one;
//   not_counted  a table whose draws are not counted, its name in `field`: each of the rules
//          library's where it does not log the rows it deals.
// The classes come first, then each field's row followed by its bins, then each table's row
// followed by its rows, then the tables not counted. A cell that does not
// apply to its section is empty; `rules` names the run's rules file on every row (empty without
// one). Shares are fractions from 0 to 1.
#include <fmt/format.h>

#include "host/formats/csv.h"
#include "host/formats/formats.h"
#include "host/formats/summary.h"

namespace host {
namespace {

// ",rules\r\n": the end of every row.
void EndRow(std::string& out, std::string_view rules) {
    out += ',';
    AppendCsvField(out, rules);
    out += "\r\n";
}

}  // namespace

void AppendCsvSummary(std::string& out, const Stats& stats, const RunInfo& run) {
    auto it = std::back_inserter(out);
    out += "section,field,label,low,high,mean,count,share,rules\r\n";
    for (const ClassCount& c : ClassCounts(stats)) {
        out += "class,,";
        AppendCsvField(out, c.name);
        fmt::format_to(it, ",,,,{},{}", c.count, Share(c.count, stats.characters));
        EndRow(out, run.rules);
    }
    for (std::size_t i = 0; i < kStatFields; ++i) {
        if (!StatShown(stats, run.kind, i)) continue;
        const FieldStats& field = stats.fields[i];
        std::string head = ",";
        head += StatKey(i);
        head += ',';
        AppendCsvField(head, StatLabel(*run.labels, i));
        out += "field";
        out += head;
        fmt::format_to(it, ",{},{},{},{},", field.min, field.max, Mean(field), field.n);
        EndRow(out, run.rules);
        for (const HistogramBin& bin : Bins(field)) {
            out += "bin";
            out += head;
            fmt::format_to(it, ",{},{},,{},{}", bin.low, bin.high, bin.count,
                           Share(bin.count, field.n));
            EndRow(out, run.rules);
        }
    }
    for (const TableStats& table : stats.tables) {
        if (!TableShown(stats, table)) continue;
        std::string head = ",";
        AppendCsvField(head, table.name);
        head += ',';
        out += "table";
        out += head;
        AppendCsvField(out, MakeText(table.title, TextForm::utf8));
        fmt::format_to(it, ",,,,{},", table.draws);
        EndRow(out, run.rules);
        for (std::size_t i = 0; i < table.texts.size(); ++i) {
            out += "row";
            out += head;
            AppendCsvField(out, MakeText(table.texts[i], TextForm::utf8));
            out += ",,,";
            if (!table.expected.empty()) fmt::format_to(it, "{}", table.expected[i]);
            fmt::format_to(it, ",{},{}", table.counts[i], Share(table.counts[i], table.draws));
            EndRow(out, run.rules);
        }
    }
    if (!stats.dealt_uncounted) return;
    for (const std::string_view name : TableNames()) {
        out += "not_counted,";
        out += name;
        out += ",,,,,,";
        EndRow(out, run.rules);
    }
}

std::unique_ptr<Format> MakeCsvSummary() {
    return MakeSummary<AppendCsvSummary>();
}

}  // namespace host
