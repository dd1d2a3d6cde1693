/*
 * Turns rolled table results into text, one line or record per result, appended to the caller's
 * string. AppendTableResults picks a writer by format name and calls it for each result in order;
 * the writers share no state, so a long run can be appended in several calls.
 */
#include "host/formats/table_results.h"

#include "host/formats/csv.h"
#include "host/formats/json.h"
#include "host/formats/markdown_text.h"
#include "host/formats/write.h"

namespace host {
namespace {

// "Title: text (seed 7, #3)", a line each.
void AppendSheetLine(std::string& out, const TableResult& result) {
    out += result.title;
    out += ": ";
    out += result.text;
    out += " (";
    AppendSeedLabel(out, {result.seed, result.index});
    out += ")\n";
}

// "- **Title:** text (seed 7, #3)", an item each.
void AppendMarkdownItem(std::string& out, const TableResult& result) {
    std::string seed = " (";
    AppendSeedLabel(seed, {result.seed, result.index});
    seed += ')';
    // The pieces flagged true are the item's own markup and seed label; title and text come from
    // the result and stay unflagged.
    const MarkdownPiece pieces[] = {{"**", true},
                                    {TrimMarkdownSpace(result.title)},
                                    {":** ", true},
                                    {TrimMarkdownSpace(result.text)},
                                    {seed, true}};
    out += "- ";
    AppendMarkdownLine(out, pieces, MarkdownPlace::inline_text);
    out += '\n';
}

// Strings go through AppendJsonString and numbers are written bare; the closing newline makes each
// object a line of its own.
void AppendJsonLine(std::string& out, const TableResult& result) {
    out += "{\"table\":";
    AppendJsonString(out, result.table);
    out += ",\"seed\":";
    AppendInt(out, result.seed);
    out += ",\"index\":";
    AppendInt(out, result.index);
    out += ",\"title\":";
    AppendJsonString(out, result.title);
    out += ",\"text\":";
    AppendJsonString(out, result.text);
    out += "}\n";
}

// The column order must match the header in AppendTableResults. Seed and index are plain integers,
// so they skip AppendCsvField.
void AppendCsvRow(std::string& out, const TableResult& result) {
    AppendCsvField(out, result.table);
    out += ',';
    AppendInt(out, result.seed);
    out += ',';
    AppendInt(out, result.index);
    out += ',';
    AppendCsvField(out, result.title);
    out += ',';
    AppendCsvField(out, result.text);
    out += "\r\n";
}

}  // namespace

// The names here must stay in step with the branches of AppendTableResults.
bool TakesTableResults(std::string_view format) {
    return format == "sheet" || format == "markdown" || format == "json" || format == "csv";
}

void AppendTableResults(std::string& out, std::string_view format, bool header,
                        const std::vector<TableResult>& results) {
    // With no results this still writes the header; other formats ignore the flag.
    if (format == "csv" && header) out += "table,seed,index,title,text\r\n";
    for (const TableResult& result : results) {
        if (format == "markdown") {
            AppendMarkdownItem(out, result);
        } else if (format == "json") {
            AppendJsonLine(out, result);
        } else if (format == "csv") {
            AppendCsvRow(out, result);
        } else {
            // Any other name lands here too, "html" included, so callers need TakesTableResults
            // first.
            AppendSheetLine(out, result);
        }
    }
}

}  // namespace host
