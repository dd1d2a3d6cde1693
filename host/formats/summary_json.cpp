// The summary as one JSON object: "seed", "kind", "class" (the --class filter's title or null),
// "count", "classes" ({"title", "count"} each), "fields" ({"name", "label", "min", "max",
// "mean", "bins"} each, the bins as {"lower", "upper", "count"} from the minimum to the
// maximum), "tables" (each table drawn from: {"name", "title", "draws", "rows"}, a row
// {"text", "count", "expected"}, "expected" its expected share where it has one), "not_counted"
// where some tables' draws are not counted (their names: the rules library's, where it does not
// log the rows it deals), and "rules" where the run has a rules file. One line, ending in a
// newline.
#include <fmt/format.h>

#include "host/formats/formats.h"
#include "host/formats/json.h"
#include "host/formats/summary.h"
#include "host/formats/write.h"

namespace host {
void AppendJsonSummary(std::string& out, const Stats& stats, const RunInfo& run) {
    auto it = std::back_inserter(out);
    fmt::format_to(it, "{{\"seed\":{},\"kind\":\"{}\",\"class\":", run.seed, KindName(run.kind));
    if (run.class_title.empty()) {
        out += "null";
    } else {
        AppendJsonString(out, MakeText(run.class_title, TextForm::utf8));
    }
    if (!run.rules.empty()) {
        out += ",\"rules\":";
        AppendJsonString(out, MakeText(run.rules, TextForm::utf8));
    }
    fmt::format_to(it, ",\"count\":{},\"classes\":[", stats.characters);
    bool first = true;
    for (const ClassCount& c : ClassCounts(stats)) {
        out += first ? "{\"title\":" : ",{\"title\":";
        first = false;
        AppendJsonString(out, c.name);
        fmt::format_to(it, ",\"count\":{}}}", c.count);
    }
    out += "],\"fields\":[";
    first = true;
    for (std::size_t i = 0; i < kStatFields; ++i) {
        if (!StatShown(stats, run.kind, i)) continue;
        const FieldStats& field = stats.fields[i];
        out += first ? "{\"name\":\"" : ",{\"name\":\"";
        first = false;
        out += StatKey(i);
        out += "\",\"label\":";
        AppendJsonString(out, StatLabel(*run.labels, i));
        fmt::format_to(it, ",\"min\":{},\"max\":{},\"mean\":{},\"bins\":[", field.min, field.max,
                       Mean(field));
        bool first_bin = true;
        for (const HistogramBin& bin : Bins(field)) {
            fmt::format_to(it, "{}{{\"lower\":{},\"upper\":{},\"count\":{}}}", first_bin ? "" : ",",
                           bin.low, bin.high, bin.count);
            first_bin = false;
        }
        out += "]}";
    }
    out += "],\"tables\":[";
    first = true;
    for (const TableStats& table : stats.tables) {
        if (!TableShown(stats, table)) continue;
        out += first ? "{\"name\":" : ",{\"name\":";
        first = false;
        AppendJsonString(out, MakeText(table.name, TextForm::utf8));
        out += ",\"title\":";
        AppendJsonString(out, MakeText(table.title, TextForm::utf8));
        fmt::format_to(it, ",\"draws\":{},\"rows\":[", table.draws);
        for (std::size_t i = 0; i < table.texts.size(); ++i) {
            out += i == 0 ? "{\"text\":" : ",{\"text\":";
            AppendJsonString(out, MakeText(table.texts[i], TextForm::utf8));
            fmt::format_to(it, ",\"count\":{}", table.counts[i]);
            if (!table.expected.empty()) fmt::format_to(it, ",\"expected\":{}", table.expected[i]);
            out += '}';
        }
        out += "]}";
    }
    out += ']';
    if (stats.dealt_uncounted) {
        out += ",\"not_counted\":[";
        for (std::size_t i = 0; i < TableNames().size(); ++i) {
            if (i > 0) out += ',';
            AppendJsonString(out, TableNames()[i]);
        }
        out += ']';
    }
    out += "}\n";
}

std::unique_ptr<Format> MakeJsonSummary() {
    return MakeSummary<AppendJsonSummary>();
}

}  // namespace host
