#include "host/formats/sheet.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "host/formats/makers.h"
#include "host/formats/write.h"

namespace host {
namespace {

constexpr std::size_t kCellGap = 4;  // columns between two cells of a row

void TrimLine(std::string& out) {
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    out += '\n';
}

void AppendPadded(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    const std::size_t columns = TextColumns(text);
    if (columns < width) out.append(width - columns, ' ');
}

void AppendRight(std::string& out, int value, std::size_t width) {
    const fmt::format_int text(value);
    if (text.size() < width) out.append(width - text.size(), ' ');
    out.append(text.data(), text.size());
}

// A number's decimal form, kept for a second look.
struct Number {
    char text[12];
    std::size_t size = 0;

    Number() = default;
    explicit Number(int value) {
        const fmt::format_int digits(value);
        size = digits.size();
        std::memcpy(text, digits.data(), size);
    }
};

// The fields of one block of cells with their labels padded to the widest: the same for every
// character of a kind, so made once per run.
struct CellBlock {
    std::vector<const FieldSpec*> fields;
    std::vector<std::string> padded;  // each label and the spaces to its value's column
};

CellBlock MakeBlockOf(const Labels& labels, std::vector<const FieldSpec*> fields) {
    CellBlock block;
    block.fields = std::move(fields);
    std::size_t label_width = 0;
    for (const FieldSpec* field : block.fields)
        label_width = std::max(label_width, TextColumns(labels.field[field->id]));
    for (const FieldSpec* field : block.fields) {
        block.padded.emplace_back();
        AppendPadded(block.padded.back(), labels.field[field->id], label_width + 2);
    }
    return block;
}

CellBlock MakeBlock(const Labels& labels, Kind kind, std::initializer_list<FieldGroup> groups) {
    std::vector<const FieldSpec*> fields;
    for (const FieldSpec* field : KindFields(kind)) {
        if (std::find(groups.begin(), groups.end(), field->group) != groups.end())
            fields.push_back(field);
    }
    return MakeBlockOf(labels, std::move(fields));
}

// Label and value cells, as many a row as fit in the sheet's width, every column as wide as
// its widest label and value.
void Cells(std::string& out, const CharacterView& view, const CellBlock& block) {
    const std::size_t n = block.fields.size();
    if (n == 0) return;
    std::array<Number, kFieldCount> values;
    std::size_t value_width = 0;
    for (std::size_t i = 0; i < n; ++i) {
        values[i] = Number(view.Value(*block.fields[i]));
        value_width = std::max(value_width, values[i].size);
    }
    const std::size_t cell = block.padded[0].size() + value_width;
    const std::size_t per_row =
        std::max<std::size_t>(1, (kSheetWidth + kCellGap) / (cell + kCellGap));
    for (std::size_t i = 0; i < n; ++i) {
        if (i % per_row != 0) out.append(kCellGap, ' ');
        out += block.padded[i];
        out.append(value_width - values[i].size, ' ');
        out.append(values[i].text, values[i].size);
        if (i % per_row == per_row - 1 || i + 1 == n) TrimLine(out);
    }
    out += '\n';
}

// The bonus blocks: one labelled row of numbers each, wrapped under the first number.
void BonusRows(std::string& out, const CharacterView& view) {
    const std::span<const FieldSpec* const> bonuses = KindFields(view.kind(), FieldGroup::bonuses);
    const std::span<const FieldSpec* const> extra =
        KindFields(view.kind(), FieldGroup::extra_bonuses);
    const FieldSpec& input_a = AllFields()[31];
    const FieldSpec& input_b = AllFields()[32];
    const int a = view.Value(input_a), b = view.Value(input_b);
    const bool inputs = a != 0 || b != 0;
    if (bonuses.empty() && extra.empty() && !inputs) return;
    constexpr std::string_view kBonuses = "Bonuses", kExtra = "Extra bonuses",
                               kInputs = "Bonus inputs";
    const std::size_t label_width = kExtra.size() + 2;
    std::size_t value_width = 0;
    for (const auto& list : {bonuses, extra}) {
        for (const FieldSpec* field : list)
            value_width = std::max(value_width, Digits(view.Value(*field)));
    }
    const std::size_t step = value_width + 2;
    const std::size_t per_line = std::max<std::size_t>(1, (kSheetWidth - label_width) / step);
    for (const auto& [label, list] : {std::pair{kBonuses, bonuses}, std::pair{kExtra, extra}}) {
        if (list.empty()) continue;
        AppendPadded(out, label, label_width);
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0 && i % per_line == 0) {
                TrimLine(out);
                out.append(label_width, ' ');
            }
            AppendRight(out, view.Value(*list[i]), value_width);
            if (i % per_line + 1 < per_line) out += "  ";
        }
        TrimLine(out);
    }
    if (inputs) {
        AppendPadded(out, kInputs, label_width);
        out += "a ";
        AppendInt(out, a);
        out += ", b ";
        AppendInt(out, b);
        out += '\n';
    }
    out += '\n';
}

// True when `text` goes on one line of `room` columns as it stands: its words one space apart,
// no space at either end, and no wider than the room.
bool FitsAsItStands(std::string_view text, std::size_t room) {
    if (text.size() > 4 * room + 4) return false;
    if (text.empty()) return true;
    if (text.front() == ' ' || text.back() == ' ') return false;
    std::size_t tails = 0;
    unsigned doubled = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        tails += (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        doubled |=
            static_cast<unsigned>(text[i] == ' ') & static_cast<unsigned>(text[i + 1] == ' ');
    }
    tails += (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80;
    return doubled == 0 && text.size() - tails <= room;
}

class Sheet final : public Format {
public:
    void Begin(const RunInfo& run, std::string&) override {
        attributes_ = MakeBlock(*run.labels, run.kind, {FieldGroup::attributes});
        body_ = MakeBlock(*run.labels, run.kind, {FieldGroup::body, FieldGroup::pools});
        bonuses_ = MakeBlock(*run.labels, run.kind, {FieldGroup::bonuses});
        extra_ = MakeBlock(*run.labels, run.kind, {FieldGroup::extra_bonuses});
        // The host's two inputs, which no kind writes.
        inputs_ = MakeBlockOf(*run.labels, {&AllFields()[31], &AllFields()[32]});
        rules_ = run.rules;
    }

    void Character(const CharacterView& view, std::string& out) override {
        if (!first_) out += '\n';
        first_ = false;
        Heading(view, out);
        Cells(out, view, attributes_);
        Cells(out, view, body_);
        if (view.labels().given) {
            LabelledBonuses(out, view);
        } else {
            BonusRows(out, view);
        }
        Notes(view, out);
    }

private:
    // With a rules file's labels, each bonus block is a block of cells under its own label.
    void LabelledBonuses(std::string& out, const CharacterView& view) {
        for (const auto& [label, block] : {std::pair{view.labels().bonuses, &bonuses_},
                                           std::pair{view.labels().extra_bonuses, &extra_}}) {
            if (block->fields.empty()) continue;
            out += label;
            out += '\n';
            Cells(out, view, *block);
        }
        if (view.Value(*inputs_.fields[0]) != 0 || view.Value(*inputs_.fields[1]) != 0)
            Cells(out, view, inputs_);
    }

    void Heading(const CharacterView& view, std::string& out) {
        heading_.clear();
        heading_ += view.Title(TextForm::readable);
        heading_ += "  (";
        AppendSeedLabel(heading_, view.id());
        AppendRulesLabel(heading_, rules_);
        heading_ += ')';
        const std::size_t start = out.size();
        WrapText(out, heading_, "", "");
        std::size_t rule = 0;
        for (std::size_t at = start; at < out.size();) {
            const std::size_t end = out.find('\n', at);
            rule = std::max(rule, TextColumns(std::string_view(out).substr(at, end - at)));
            at = end + 1;
        }
        out.append(std::min(rule, kSheetWidth), '=');
        out += "\n\n";
    }

    // One label for each run of notes with the same title, the texts in one column.
    void Notes(const CharacterView& view, std::string& out) {
        const std::span<const Note> notes = view.Notes(TextForm::readable);
        std::size_t label_width = 0;
        for (const Note& note : notes)
            label_width = std::max(label_width, TextColumns(note.title) + 1);
        out += "Notes (";
        AppendInt(out, static_cast<long long>(notes.size()));
        out += ")\n";
        indent_.assign(2 + label_width + 2, ' ');
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const bool same = i > 0 && notes[i - 1].title == notes[i].title;
            if (same) {
                WrapText(out, notes[i].text, indent_, indent_);
                continue;
            }
            if (notes[i].text.empty() && view.labels().given) {
                FillIn(out, notes[i].title);
                continue;
            }
            first_line_.assign("  ");
            first_line_ += notes[i].title;
            first_line_ += ':';
            const std::size_t columns = TextColumns(notes[i].title) + 1;
            if (columns < label_width + 2) first_line_.append(label_width + 2 - columns, ' ');
            WrapText(out, notes[i].text, first_line_, indent_);
        }
    }

    // A note without text, such as "Skills", as a heading with lines to write on.
    static void FillIn(std::string& out, std::string_view title) {
        out += "  ";
        out += title;
        out += '\n';
        for (int line = 0; line < kFillInLines; ++line) {
            out += "  ";
            out.append(kSheetWidth - 2, '_');
            out += '\n';
        }
    }

    static constexpr int kFillInLines = 3;

    bool first_ = true;
    CellBlock attributes_;
    CellBlock body_;
    CellBlock bonuses_;
    CellBlock extra_;
    CellBlock inputs_;
    std::string_view rules_;
    std::string heading_;
    std::string indent_;
    std::string first_line_;
};

}  // namespace

void WrapText(std::string& out, std::string_view text, std::string_view first,
              std::string_view indent, std::size_t width) {
    out += first;
    std::size_t column = TextColumns(first);
    if (FitsAsItStands(text, width - std::min(width, column))) {
        out += text;
        if (text.empty())
            TrimLine(out);
        else
            out += '\n';
        return;
    }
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
}

std::unique_ptr<Format> MakeSheet() {
    return std::make_unique<Sheet>();
}

}  // namespace host
