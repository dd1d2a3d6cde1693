/*
 * Builds CSV text in memory: the header and each row walk the same AllFields() table, so names and
 * values line up only while the fixed columns around that loop match in both functions.
 */
#include "host/csv.h"

#include <fmt/format.h>

#include "host/fields.h"
#include "host/text.h"

namespace host {

std::string CsvField(std::string_view text) {
    // Plain text, empty included, passes unchanged; otherwise a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

std::string CsvHeader(const RunInfo&) {
    std::string out = "generator,title,seed,index";
    for (const FieldSpec& field : AllFields()) {
        out += ',';
        out += field.column;
    }
    return out + ",note_count,notes\r\n";
}

std::string CsvRow(const Character& character, const CharacterId& id) {
    const Record& r = character.record;
    std::string out = fmt::format("{},{},{},{}", KindName(character.kind),
                                  CsvField(CharacterTitle(character)), id.seed, id.index);
    for (const FieldSpec& field : AllFields())
        fmt::format_to(std::back_inserter(out), ",{}", FieldValue(r, field));
    std::string notes;
    std::size_t count = 0;
    // `count` places the separators and then becomes note_count; a null list gives 0 and an empty
    // cell.
    for (const SpecNode* node = r.notes; node != nullptr; node = node->next, ++count) {
        if (count > 0) notes += " | ";
        notes +=
            SafeText(FieldText(node->data.title)) + ": " + SafeText(FieldText(node->data.text));
    }
    // Quoting follows the joining, so all notes stay one cell.
    fmt::format_to(std::back_inserter(out), ",{},{}\r\n", count, CsvField(notes));
    return out;
}

}  // namespace host
