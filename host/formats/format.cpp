#include "host/formats/format.h"

#include <fmt/format.h>

#include <array>

#include "host/formats/makers.h"
#include "host/formats/summary.h"

namespace host {
namespace {

constexpr std::array kFormats = {
    FormatEntry{"sheet", "a character sheet for the table (the default)", MakeSheet,
                MakeSummary<AppendTextSummary>},
    FormatEntry{"markdown", "Markdown with GitHub tables", MakeMarkdown, nullptr},
    FormatEntry{"json", "one JSON object per character (JSON Lines)", MakeJson,
                MakeSummary<AppendJsonSummary>},
    FormatEntry{"csv", "comma-separated values, a header and a row per character", MakeCsv,
                MakeSummary<AppendCsvSummary>},
    FormatEntry{"html", "printable cards on one HTML page", MakeHtml,
                MakeSummary<AppendSummaryPage>},
};

}  // namespace

void Format::Begin(const RunInfo&, std::string&) {}
void Format::End(const RunInfo&, bool, std::string&) {}

std::span<const FormatEntry> Formats() {
    return kFormats;
}

const FormatEntry* FindFormat(std::string_view name) {
    for (const FormatEntry& format : kFormats) {
        if (name == format.name) return &format;
    }
    return nullptr;
}

std::string RunName(const RunInfo& run) {
    std::string name = fmt::format(
        "{}, seed {}", run.class_title.empty() ? KindName(run.kind) : run.class_title, run.seed);
    if (!run.rules.empty()) fmt::format_to(std::back_inserter(name), ", rules {}", run.rules);
    return name;
}

}  // namespace host
