#include "host/markdown.h"

#include <fmt/format.h>

#include <cstring>

#include "host/fields.h"
#include "host/text.h"

namespace host {

std::string MarkdownText(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    text = text.substr(first, text.find_last_not_of(' ') + 1 - first);
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char c : text) {
        // A backslash before any ASCII punctuation is a literal character in CommonMark, inside
        // a table cell too (where it also keeps '|' from ending the cell).
        if (c != '\0' && std::strchr("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", c) != nullptr) {
            out += '\\';
        }
        out += c;
        // GitHub's extended autolinks find e-mail addresses across escapes; a word joiner
        // (U+2060, invisible) after the '@' leaves no domain to link.
        if (c == '@') out += "\xE2\x81\xA0";
    }
    return out;
}

std::string FormatMarkdown(const Character& character, const CharacterId& id) {
    const Record& r = character.record;
    std::string out;
    if (id.index > 1) out += '\n';
    fmt::format_to(std::back_inserter(out), "## {} ({})\n\n",
                   MarkdownText(CharacterTitle(character)), SeedLine(id));
    out += "| Field | Value |\n| :--- | ---: |\n";
    for (const FieldSpec& field : AllFields()) {
        if (KindWrites(character.kind, field) ||
            (field.group == FieldGroup::inputs && FieldValue(r, field) != 0)) {
            fmt::format_to(std::back_inserter(out), "| {} | {} |\n", field.label,
                           FieldValue(r, field));
        }
    }
    fmt::format_to(std::back_inserter(out), "\n### Notes ({})\n\n", CountNotes(r.notes));
    for (const SpecNode* node = r.notes; node != nullptr; node = node->next) {
        const std::string title = MarkdownText(SafeText(FieldText(node->data.title)));
        const std::string text = MarkdownText(SafeText(FieldText(node->data.text)));
        out += "- ";
        if (!title.empty()) out += "**" + title + ":**" + (text.empty() ? "" : " ");
        out += text.empty() && title.empty() ? "\\-" : text;
        out += '\n';
    }
    return out;
}

}  // namespace host
