// The output formats of varns-roll, one row each: the name --format and serve take, the line
// --help gives it, its media type and file extension, its constructors (the cards, and the
// summary where --stats has this form) and whether serve offers it as a download. The command
// line, serve's query and links, the completions and the tests read this table; a new format is
// its own file under host/formats/ and a row here. Constant; any thread.
//
// The constructors are declared here and defined by the formats themselves, each in its own file
// of this folder; the table lives in the formats' library, above the catalog and the view that
// the formats use, so no library below it names a format.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace host {

class Format;  // host/formats/format.h
using FormatMaker = std::unique_ptr<Format> (*)();

struct FormatEntry {
    const char* name;                    // as given to --format, lower case
    const char* summary;                 // one line for --help
    FormatMaker cards;                   // a format that writes each character
    FormatMaker summary_form = nullptr;  // --stats in this format, or null
    const char* media_type = "";         // the Content-Type of a download
    const char* extension = "";          // a download's file name ends ".extension"
    const char* download = nullptr;      // serve's download link text, or null for none
    int download_place = 0;              // serve lists its downloads by this, 1 first
};

// Every format, the default (the sheet) first.
std::span<const FormatEntry> Formats();

// The formats' names in table order, `separator` between them: "sheet, markdown, json, csv,
// html"; with `summaries_only`, those of the formats that have a summary form.
std::string FormatNames(std::string_view separator, bool summaries_only = false);

// The format named `name` (exactly, lower case), or null.
const FormatEntry* FindFormat(std::string_view name);

// The formats serve offers as downloads, in their download order.
std::span<const FormatEntry* const> Downloads();

// The constructors of the table, each in its format's file under host/formats/.
std::unique_ptr<Format> MakeSheet();
std::unique_ptr<Format> MakeMarkdown();
std::unique_ptr<Format> MakeJson();
std::unique_ptr<Format> MakeCsv();
std::unique_ptr<Format> MakeHtml();
std::unique_ptr<Format> MakeTextSummary();
std::unique_ptr<Format> MakeJsonSummary();
std::unique_ptr<Format> MakeCsvSummary();
std::unique_ptr<Format> MakeHtmlSummary();

}  // namespace host
