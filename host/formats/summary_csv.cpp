// The summary as CSV (RFC 4180 quoting, CRLF): a header row "name,label,min,max,mean,bins"
// ("rules" before "bins" where the run has a rules file), then one row per field shown, its bins
// from the minimum to the maximum as one cell each, "lower-upper:count" (a negative bound keeps its
// sign: "-5--3:2").
#include <fmt/format.h>

#include "host/catalog/formats.h"
#include "host/formats/csv.h"
#include "host/formats/summary.h"

namespace host {
void AppendCsvSummary(std::string& out, const Stats& stats, const RunInfo& run) {
    auto it = std::back_inserter(out);
    out += run.rules.empty() ? "name,label,min,max,mean,bins\r\n"
                             : "name,label,min,max,mean,rules,bins\r\n";
    for (std::size_t i = 0; i < kStatFields; ++i) {
        if (!StatShown(stats, run.kind, i)) continue;
        const FieldStats& field = stats.fields[i];
        out += StatKey(i);
        out += ',';
        AppendCsvField(out, StatLabel(*run.labels, i));
        fmt::format_to(it, ",{},{},{}", field.min, field.max, Mean(field));
        if (!run.rules.empty()) {
            out += ',';
            AppendCsvField(out, run.rules);
        }
        for (const HistogramBin& bin : Bins(field))
            fmt::format_to(it, ",{}-{}:{}", bin.low, bin.high, bin.count);
        out += "\r\n";
    }
}

std::unique_ptr<Format> MakeCsvSummary() {
    return MakeSummary<AppendCsvSummary>();
}

}  // namespace host
