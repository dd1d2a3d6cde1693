/*
 * Builds a character's sheet as one string, from the heading down to the notes. Numbers are laid
 * out in two passes, the first measuring the widest label and value and the second padding to
 * them, so columns line up within a block. Widths are counted in code points and not bytes, and
 * lines end through TrimLine where padding could leave spaces behind. The heading and the notes
 * share WrapText, which breaks at spaces only.
 */
#include "host/sheet.h"

#include <fmt/format.h>

#include <algorithm>

#include "host/fields.h"
#include "host/text.h"

namespace host {
namespace {

constexpr std::size_t kCellGap = 4;  // columns between two cells of a row

void TrimLine(std::string& out) {
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    out += '\n';
}

// A text already wider than `width` comes back whole, never cut.
std::string Padded(std::string_view text, std::size_t width) {
    std::string out(text);
    const std::size_t columns = TextColumns(text);
    if (columns < width) out.append(width - columns, ' ');
    return out;
}

// The minus sign counts too: -12 takes 3.
std::size_t Digits(int value) {
    return fmt::formatted_size("{}", value);
}

// Label and value cells, as many a row as fit in the sheet's width, every column as wide as
// its widest label and value.
void Cells(std::string& out, const Record& r, const std::vector<const FieldSpec*>& fields) {
    if (fields.empty()) return;
    std::size_t label_width = 0;
    std::size_t value_width = 0;
    for (const FieldSpec* field : fields) {
        label_width = std::max(label_width, TextColumns(field->label));
        value_width = std::max(value_width, Digits(FieldValue(r, *field)));
    }
    const std::size_t cell = label_width + 2 + value_width;
    // n cells need n * cell + (n - 1) * gap columns, hence the one gap added to the sheet's width.
    // With cells of 17, 84 / 21 gives 4 a row, exactly 80 columns. At least 1 keeps the remainders
    // below from dividing by zero.
    const std::size_t per_row =
        std::max<std::size_t>(1, (kSheetWidth + kCellGap) / (cell + kCellGap));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i % per_row != 0) out.append(kCellGap, ' ');
        out += Padded(fields[i]->label, label_width + 2);
        fmt::format_to(std::back_inserter(out), "{:>{}}", FieldValue(r, *fields[i]), value_width);
        if (i % per_row == per_row - 1 || i + 1 == fields.size()) TrimLine(out);
    }
    out += '\n';
}

// The bonus blocks: one labelled row of numbers each, wrapped under the first number.
void BonusRows(std::string& out, const Character& character) {
    const Record& r = character.record;
    const std::vector<const FieldSpec*> bonuses = KindFields(character.kind, {FieldGroup::bonuses});
    const std::vector<const FieldSpec*> extra =
        KindFields(character.kind, {FieldGroup::extra_bonuses});
    // Zero stands for an input that is not set, so the row appears when either differs from zero,
    // and then shows both.
    const bool inputs = r.bonus_input_a != 0 || r.bonus_input_b != 0;
    if (bonuses.empty() && extra.empty() && !inputs) return;
    constexpr std::string_view kBonuses = "Bonuses", kExtra = "Extra bonuses",
                               kInputs = "Bonus inputs";
    const std::size_t label_width = kExtra.size() + 2;
    // One width for both lists, so that the numbers of the two rows stand under each other.
    std::size_t value_width = 0;
    for (const auto* list : {&bonuses, &extra}) {
        for (const FieldSpec* field : *list)
            value_width = std::max(value_width, Digits(FieldValue(r, *field)));
    }
    const std::size_t step = value_width + 2;
    // The longer label takes 13 + 2 columns; with values of two digits a step is 4, and 65 / 4
    // gives 16 numbers a line.
    const std::size_t per_line = std::max<std::size_t>(1, (kSheetWidth - label_width) / step);
    for (const auto& [label, list] : {std::pair{kBonuses, &bonuses}, std::pair{kExtra, &extra}}) {
        if (list->empty()) continue;
        out += Padded(label, label_width);
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (i > 0 && i % per_line == 0) {
                TrimLine(out);
                out.append(label_width, ' ');
            }
            // The last place of a full line gets no separator; after a shorter last line TrimLine
            // removes it.
            fmt::format_to(std::back_inserter(out), "{:>{}}{}", FieldValue(r, *(*list)[i]),
                           value_width, i % per_line + 1 < per_line ? "  " : "");
        }
        TrimLine(out);
    }
    if (inputs) {
        out += Padded(kInputs, label_width);
        fmt::format_to(std::back_inserter(out), "a {}, b {}\n", r.bonus_input_a, r.bonus_input_b);
    }
    out += '\n';
}

}  // namespace

std::size_t TextColumns(std::string_view text) {
    std::size_t columns = 0;
    // Counts every byte but UTF-8 continuation bytes (10xxxxxx): "é" is C3 A9, of which only C3
    // counts.
    for (char c : text)
        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return columns;
}

std::string WrapText(std::string_view text, std::string_view first, std::string_view indent,
                     std::size_t width) {
    std::string out(first);
    std::size_t column = TextColumns(first);
    const std::size_t indent_columns = TextColumns(indent);
    bool line_has_word = false;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(at, end - at);
        const std::size_t word_columns = TextColumns(word);
        // Breaks only after a word, so a word wider than the room does not leave an empty line
        // before it. At width 10, "alpha beta" fits exactly (5 + 1 + 4) and a following "gamma"
        // moves down.
        if (line_has_word && column + 1 + word_columns > width) {
            out += '\n';
            out += indent;
            column = indent_columns;
            line_has_word = false;
        }
        if (line_has_word) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word_columns;
        line_has_word = true;
        at = end;
    }
    TrimLine(out);
    return out;
}

std::string FormatSheet(const Character& character, const CharacterId& id) {
    const Record& r = character.record;
    std::string out;
    if (id.index > 1) out += '\n';

    // Wrapped before the rule is drawn, because the rule is as long as the widest line that
    // results.
    const std::string heading =
        WrapText(CharacterTitle(character) + "  (" + SeedLine(id) + ")", "", "");
    std::size_t rule = 0;
    for (std::size_t at = 0; at < heading.size();) {
        // Always found, since WrapText ends its last line with a newline.
        const std::size_t end = heading.find('\n', at);
        rule = std::max(rule, TextColumns(std::string_view(heading).substr(at, end - at)));
        at = end + 1;
    }
    out += heading;
    // Capped because a single long word can make the heading wider than the sheet.
    out += std::string(std::min(rule, kSheetWidth), '=') + "\n\n";

    Cells(out, r, KindFields(character.kind, {FieldGroup::attributes}));
    Cells(out, r, KindFields(character.kind, {FieldGroup::body, FieldGroup::pools}));
    BonusRows(out, character);

    // Notes: one label for each run of notes with the same title, the texts in one column.
    std::vector<std::pair<std::string, std::string>> notes;
    std::size_t label_width = 0;
    for (const SpecNode* node = r.notes; node != nullptr; node = node->next) {
        notes.emplace_back(SafeText(FieldText(node->data.title)),
                           SafeText(FieldText(node->data.text)));
        // Measured after SafeText, on the text that is printed; the 1 is for the colon.
        label_width = std::max(label_width, TextColumns(notes.back().first) + 1);
    }
    fmt::format_to(std::back_inserter(out), "Notes ({})\n", notes.size());
    // Matches the labelled prefix below: two spaces, then the label padded to label_width + 2. A
    // longest title of 6 letters gives 2 + 7 + 2 = 11 columns.
    const std::string indent(2 + label_width + 2, ' ');
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const auto& [title, text] = notes[i];
        // Compares with the note just before only, so a title that returns after another one is
        // printed again.
        const bool same = i > 0 && notes[i - 1].first == title;
        const std::string first = same ? indent : "  " + Padded(title + ":", label_width + 2);
        out += WrapText(text, first, indent);
    }
    return out;
}

}  // namespace host
