/*
 * Holds the format table as one constant array that the lookups scan in row order, so the entry
 * pointers and spans they return stay valid for the program's life.
 */
#include "host/formats/formats.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace host {
namespace {

// Fields a row leaves out take FormatEntry's defaults: sheet and html have a null download, so
// Downloads() skips them.
constexpr std::array kFormats = {
    FormatEntry{"sheet", "a character sheet for the table (the default)", MakeSheet,
                MakeTextSummary, "text/plain; charset=utf-8", "txt"},
    FormatEntry{"markdown", "Markdown with GitHub tables", MakeMarkdown, nullptr,
                "text/markdown; charset=utf-8", "md", "Markdown", 3},
    FormatEntry{"json", "one JSON object per character (JSON Lines)", MakeJson, MakeJsonSummary,
                "application/x-ndjson; charset=utf-8", "jsonl", "JSON", 1},
    FormatEntry{"csv", "comma-separated values, a header and a row per character", MakeCsv,
                MakeCsvSummary, "text/csv; charset=utf-8", "csv", "CSV", 2},
    FormatEntry{"html", "printable cards on one HTML page", MakeHtml, MakeHtmlSummary,
                "text/html; charset=utf-8", "html"},
};

}  // namespace

std::span<const FormatEntry> Formats() {
    return kFormats;
}

std::string FormatNames(std::string_view separator, bool summaries_only) {
    std::string names;
    for (const FormatEntry& format : kFormats) {
        if (summaries_only && format.summary_form == nullptr) continue;
        // Testing the text built so far, not the row's position, leaves no stray separator after a
        // skipped row: ", " with summaries_only gives "sheet, json, csv, html".
        if (!names.empty()) names += separator;
        names += format.name;
    }
    return names;
}

const FormatEntry* FindFormat(std::string_view name) {
    for (const FormatEntry& format : kFormats) {
        if (name == format.name) return &format;
    }
    return nullptr;
}

std::span<const FormatEntry* const> Downloads() {
    // Built once, on the first call; initialization of a local static is thread-safe.
    static const std::vector<const FormatEntry*> downloads = [] {
        std::vector<const FormatEntry*> made;
        for (const FormatEntry& format : kFormats) {
            if (format.download != nullptr) made.push_back(&format);
        }
        // Places 3, 1, 2 for markdown, json, csv become json, csv, markdown; equal places would
        // keep table order.
        std::stable_sort(made.begin(), made.end(), [](const FormatEntry* a, const FormatEntry* b) {
            return a->download_place < b->download_place;
        });
        return made;
    }();
    return downloads;
}

}  // namespace host
