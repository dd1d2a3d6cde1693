/*
 * Keeps the table of output formats and the small text helpers they share. A caller picks an entry
 * with FindFormat or Formats and calls its function pointers.
 */
#include "host/format.h"

#include <array>

#include "host/csv.h"
#include "host/html.h"
#include "host/markdown.h"
#include "host/record_json.h"
#include "host/sheet.h"
#include "host/text.h"

namespace host {
namespace {

std::string JsonCharacter(const Character& character, const CharacterId& id) {
    // The newline ends the object's line, which keeps one object per line.
    return JsonLine(CharacterJson(character, id)) + '\n';
}

// The first three functions are set in every entry, with NoText where there is nothing to write;
// only the stats pointer may be null and needs a check.
constexpr std::array kFormats = {
    Format{"sheet", "a character sheet for the table (the default)", NoText, FormatSheet, NoText,
           nullptr},
    Format{"markdown", "Markdown with GitHub tables", NoText, FormatMarkdown, NoText, nullptr},
    Format{"json", "one JSON object per character (JSON Lines)", NoText, JsonCharacter, NoText,
           nullptr},
    Format{"csv", "comma-separated values, a header row and one row per character", CsvHeader,
           CsvRow, NoText, nullptr},
    Format{"html", "printable cards on one HTML page; with --stats, the summary", HtmlBegin,
           HtmlCard, HtmlEnd, HtmlStatsPage},
};

}  // namespace

std::string CharacterTitle(const Character& character) {
    return SafeText(ClassLabel(character));
}

std::string SeedLine(const CharacterId& id) {
    return "seed " + std::to_string(id.seed) + ", #" + std::to_string(id.index);
}

std::span<const Format> Formats() {
    return kFormats;
}

// Compares whole names, case included: "csv" matches, "CSV" gives null.
const Format* FindFormat(std::string_view name) {
    for (const Format& format : kFormats) {
        if (name == format.name) return &format;
    }
    return nullptr;
}

std::string NoText(const RunInfo&) {
    return {};
}

}  // namespace host
