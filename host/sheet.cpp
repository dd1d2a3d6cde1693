#include "host/sheet.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace host {
namespace {

#if defined(__MINGW32__)
#define VARNS_PRINTF_FORMAT gnu_printf  // the C99 formats of __USE_MINGW_ANSI_STDIO
#else
#define VARNS_PRINTF_FORMAT printf
#endif
void Append(std::string& out, const char* format, ...)
    __attribute__((format(VARNS_PRINTF_FORMAT, 2, 3)));

void Append(std::string& out, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n <= 0) return;
    const auto size = static_cast<std::size_t>(n);
    out.append(line, size < sizeof line ? size : sizeof line - 1);
}

// One label and value, padded to a column.
void Cell(std::string& out, const char* label, int value) {
    Append(out, "%-18s%6d    ", label, value);
}

void EndLine(std::string& out) {
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    out += '\n';
}

}  // namespace

std::string Printable(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return out;
}

std::string FormatSheet(const Character& character) {
    const Record& r = character.record;
    std::string out;
    const std::string title = Printable(std::string(ClassLabel(character)));
    out += title + '\n' + std::string(title.size(), '=') + '\n';

    // Attributes down the first two columns, the body's numbers down the third.
    const char* attribute_labels[8] = {"Attribute 1", "Attribute 2", "Attribute 3", "Attribute 4",
                                       "Attribute 5", "Attribute 6", "Attribute 7", "Speed"};
    const char* body_labels[4] = {"Creature score", "Size", "Attacks", "Psionic threshold"};
    const int body_values[4] = {r.creature_score, r.size, r.attacks, r.psionic_threshold};
    for (int row = 0; row < 4; ++row) {
        Cell(out, attribute_labels[row], r.attributes[row]);
        Cell(out, attribute_labels[row + 4], r.attributes[row + 4]);
        Cell(out, body_labels[row], body_values[row]);
        EndLine(out);
    }
    out += '\n';
    Cell(out, "PPE", r.ppe);
    Cell(out, "MDC", r.mdc);
    EndLine(out);
    Cell(out, "Psionic points", r.psionic_points);
    Cell(out, "Structure points", r.structure_points);
    EndLine(out);
    Cell(out, "Vitality", r.vitality);
    EndLine(out);
    out += '\n';

    Append(out, "%-18s", "Bonuses");
    for (int b : r.bonuses)
        Append(out, "%4d", b);
    EndLine(out);
    Append(out, "%-18s", "Extra bonuses");
    for (int b : r.extra_bonuses)
        Append(out, "%4d", b);
    EndLine(out);
    Append(out, "%-18sa %d, b %d", "Bonus inputs", r.bonus_input_a, r.bonus_input_b);
    EndLine(out);
    out += '\n';

    // Notes: texts start in one column, after the longest title.
    std::vector<std::pair<std::string, std::string>> notes;
    std::size_t width = 0;
    for (const SpecNode* node = r.notes; node != nullptr; node = node->next) {
        notes.emplace_back(Printable(FieldText(node->data.title)),
                           Printable(FieldText(node->data.text)));
        if (notes.back().first.size() > width) width = notes.back().first.size();
    }
    Append(out, "Notes (%zu)\n", notes.size());
    for (const auto& [note_title, text] : notes) {
        out += "  " + note_title + ':';
        if (!text.empty()) out += std::string(width - note_title.size() + 1, ' ') + text;
        out += '\n';
    }
    return out;
}

}  // namespace host
