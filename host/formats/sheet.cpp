#include "host/formats/sheet.h"

#include <fmt/compile.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "host/formats/detail_rows.h"
#include "host/formats/format.h"
#include "host/formats/formats.h"
#include "host/formats/write.h"
#include "host/view/bytes.h"
#include "vocabulary/monster_classes.h"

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

// A number's decimal form, kept for a second look.
struct Number {
    char text[12];  // "-2147483648" at the most
    std::size_t size;

    Number() = default;  // none yet: an array of them is made without a store each
    explicit Number(int value) : size(static_cast<std::size_t>(PutInt(text, value) - text)) {}
};

// The fields of one block of cells with their labels padded to the widest: the same for every
// character of a kind, so made once per run.
struct CellBlock {
    std::vector<const FieldSpec*> fields;
    std::vector<std::string> padded;  // each label and the spaces to its value's column
    std::size_t label_columns = 0;    // the columns of each of them
    // By the values' width (up to kLaidWidths): the block's rows with spaces where the values
    // go, and where each value ends in them; made at the first character that needs it.
    struct Layout {
        std::string rows;
        std::vector<std::size_t> ends;
    };
    static constexpr std::size_t kLaidWidths = 8;
    std::array<Layout, kLaidWidths + 1> layouts;
};

// The block of the fields of `groups` that `kind` shows, in record order (no field of these
// groups depends on the class).
CellBlock MakeBlock(const Labels& labels, Kind kind, std::initializer_list<FieldGroup> groups) {
    CellBlock block;
    for (const FieldSpec* field : KindFields(kind)) {
        if (std::find(groups.begin(), groups.end(), field->group) != groups.end() &&
            ShowsField(labels, kind, {}, *field))
            block.fields.push_back(field);
    }
    std::size_t label_width = 0;
    for (const FieldSpec* field : block.fields)
        label_width = std::max(label_width, TextColumns(labels.field[field->id]));
    for (const FieldSpec* field : block.fields) {
        block.padded.emplace_back();
        AppendPadded(block.padded.back(), labels.field[field->id], label_width + 2);
    }
    block.label_columns = label_width + 2;
    return block;
}

// The rows of `block` with their values `value_width` wide, spaces in their place, and where
// each value ends in them: as many cells a row as fit in the sheet's width, every column as
// wide as its widest label and value; a row ends with its last value, a blank line ends them.
void LayCells(const CellBlock& block, std::size_t value_width, std::string& rows,
              std::vector<std::size_t>& ends) {
    const std::size_t n = block.fields.size();
    const std::size_t cell = block.label_columns + value_width;
    const std::size_t per_row =
        std::max<std::size_t>(1, (kSheetWidth + kCellGap) / (cell + kCellGap));
    rows.clear();
    ends.clear();
    for (std::size_t first = 0; first < n; first += per_row) {
        const std::size_t last = std::min(n, first + per_row);
        for (std::size_t i = first; i < last; ++i) {
            if (i > first) rows.append(kCellGap, ' ');
            rows += block.padded[i];
            rows.append(value_width, ' ');
            ends.push_back(rows.size());
        }
        rows += '\n';
    }
    rows += '\n';
}

// Label and value cells, as many a row as fit in the sheet's width, every column as wide as
// its widest label and value: the block's rows laid out for the values' width, appended whole,
// the values written into them.
void Cells(std::string& out, const CharacterView& view, CellBlock& block) {
    const std::size_t n = block.fields.size();
    if (n == 0) return;
    std::array<Number, kFieldCount> values;
    std::size_t value_width = 0;
    for (std::size_t i = 0; i < n; ++i) {
        values[i] = Number(view.Value(*block.fields[i]));
        value_width = std::max(value_width, values[i].size);
    }
    std::string wide_rows;
    std::vector<std::size_t> wide_ends;
    std::string* rows = &wide_rows;
    std::vector<std::size_t>* ends = &wide_ends;
    if (value_width <= CellBlock::kLaidWidths) {
        CellBlock::Layout& layout = block.layouts[value_width];
        rows = &layout.rows;
        ends = &layout.ends;
        if (layout.rows.empty()) LayCells(block, value_width, layout.rows, layout.ends);
    } else {
        LayCells(block, value_width, wide_rows, wide_ends);
    }
    const std::size_t start = out.size();
    out += *rows;
    char* const at = out.data() + start;
    for (std::size_t i = 0; i < n; ++i)
        bytes::Copy(at + (*ends)[i] - values[i].size, values[i].text, values[i].size);
}

// A block's legend: "N label" for each cell whose label says more than its place, as many a
// line as fit in the sheet's width, in cell order along each line.
void Legend(std::string& out, const Labels& labels, std::span<const FieldSpec* const> fields) {
    std::size_t widest = 0;
    for (const FieldSpec* field : fields)
        widest = std::max(widest, TextColumns(labels.field[field->id]));
    const std::size_t number_width = Digits(static_cast<long long>(fields.size()));
    constexpr std::size_t kIndent = 2, kGap = 3;
    const std::size_t entry = number_width + 1 + widest;
    const std::size_t per_line =
        std::max<std::size_t>(1, (kSheetWidth - kIndent + kGap) / (entry + kGap));
    for (std::size_t first = 0; first < fields.size(); first += per_line) {
        out.append(kIndent, ' ');
        const std::size_t last = std::min(fields.size(), first + per_line);
        for (std::size_t i = first; i < last; ++i) {
            const std::size_t number = i + 1;
            out.append(number_width - Digits(static_cast<long long>(number)), ' ');
            AppendInt(out, static_cast<long long>(number));
            out += ' ';
            AppendPadded(out, labels.field[fields[i]->id], i + 1 < last ? widest + kGap : 0);
        }
        TrimLine(out);
    }
}

// Whether a label of `fields` says more than the cell's place: the block then numbers its
// cells and explains them in a legend.
bool Explained(const Labels& labels, std::span<const FieldSpec* const> fields) {
    return std::any_of(fields.begin(), fields.end(),
                       [&](const FieldSpec* field) { return NamesField(labels, *field); });
}

// The bonus blocks: a grid each, all its cells in one row (more only where the values are too
// wide for the sheet), under the block's label. Where the labels name the cells, a row of cell
// numbers heads the grid and a legend under it names them, so that no label, however long,
// moves a cell. A blank line parts a legend from what follows it, and one ends the rows.
void BonusRows(std::string& out, const CharacterView& view) {
    const std::span<const FieldSpec* const> bonuses = KindFields(view.kind(), FieldGroup::bonuses);
    const std::span<const FieldSpec* const> extra =
        KindFields(view.kind(), FieldGroup::extra_bonuses);
    const BonusInputs inputs = InputsOf(view);
    if (bonuses.empty() && extra.empty() && !inputs.shown()) return;
    const Labels& labels = view.labels();
    constexpr std::string_view kInputs = "Bonus inputs";
    const std::size_t label_width =
        std::max({TextColumns(labels.bonuses), TextColumns(labels.extra_bonuses), kInputs.size()}) +
        2;
    std::array<Number, kFieldCount> values;
    std::size_t count = 0, value_width = Digits(static_cast<long long>(extra.size()));
    for (const auto& list : {bonuses, extra}) {
        for (const FieldSpec* field : list) {
            values[count] = Number(view.Value(*field));
            value_width = std::max(value_width, values[count++].size);
        }
    }
    const std::size_t step = value_width + 2;
    const std::size_t per_line =
        std::max<std::size_t>(1, (kSheetWidth - std::min(kSheetWidth, label_width) + 2) / step);
    // A line of `cells` texts, each right-aligned in its step, `label` before them.
    const auto line = [&](std::string_view label, std::size_t cells, const auto& cell) {
        AppendPadded(out, label, label_width);
        out.append(cells * step - 2, ' ');
        char* at = out.data() + out.size() - (cells * step - 2);
        for (std::size_t k = 0; k < cells; ++k) {
            const Number& text = cell(k);
            std::memcpy(at + k * step + value_width - text.size, text.text, text.size);
        }
        out += '\n';
    };
    const Number* next = values.data();
    bool legend = false;  // the last lines are a legend
    for (const auto& [label, list] :
         {std::pair{labels.bonuses, bonuses}, std::pair{labels.extra_bonuses, extra}}) {
        if (list.empty()) continue;
        if (legend) out += '\n';
        const bool explained = Explained(labels, list);
        for (std::size_t first = 0; first < list.size(); first += per_line) {
            const std::size_t cells = std::min(per_line, list.size() - first);
            const std::string_view shown = first == 0 ? label : std::string_view();
            if (explained) {
                line(shown, cells,
                     [&](std::size_t k) { return Number(static_cast<int>(first + k + 1)); });
            }
            line(explained ? std::string_view() : shown, cells,
                 [&](std::size_t k) -> const Number& { return next[k]; });
            next += cells;
        }
        if (explained) Legend(out, labels, list);
        legend = explained;
    }
    if (inputs.shown()) {
        if (legend) out += '\n';
        AppendPadded(out, kInputs, label_width);
        AppendInputs(out, inputs);
        out += '\n';
    }
    out += '\n';
}

// The bonuses as a stat block: one line of named values, those that are not 0 ("Bonuses: Sinew
// strike +2 · Speed dodge +1", "Bonuses: none"), broken between values where the sheet is too
// narrow, and the host's inputs where they are given.
void StatBonuses(PieceWriter& w, const CharacterView& view) {
    const std::string_view heading = view.labels().bonuses;
    const std::size_t indent = TextColumns(heading) + 2;
    const std::size_t separator = TextColumns(kStatSeparator);
    w.Put(heading);
    w.Put(": ");
    std::size_t column = indent;
    const std::span<const FieldSpec* const> named = view.NamedBonuses();
    if (named.empty()) w.Put(kNoBonuses);
    for (std::size_t i = 0; i < named.size(); ++i) {
        // "label +2": the label, a space and the value, its digits and sign a column each.
        const std::string_view label = view.Label(*named[i]);
        const int value = view.Value(*named[i]);
        const std::size_t columns = TextColumns(label) + 1 + (value > 0 ? 1 : 0) + Digits(value);
        if (i > 0) {
            // Room for the separator's dot, which ends a broken line.
            if (column + separator + columns + 2 > kSheetWidth) {
                w.Put(" \u00B7\n");
                w.Fill(indent);
                column = indent;
            } else {
                w.Put(kStatSeparator);
                column += separator;
            }
        }
        w.Put(label);
        w.Put(' ');
        AppendSigned(w, value);
        column += columns;
    }
    w.Put('\n');
    if (const BonusInputs inputs = InputsOf(view); inputs.shown()) {
        w.Put("Bonus inputs: ");
        AppendInputs(w.Flush(), inputs);
        w.Put('\n');
    }
    w.Put('\n');
}

// True when `text` is ASCII (a column a byte) with its words one space apart and no space at
// either end: then its lines break at its spaces alone.
bool Simple(std::string_view text) {
    if (text.empty()) return true;
    if (text.front() == ' ' || text.back() == ' ') return false;
    if (text.size() >= 17) return !bytes::AnyHighOrPair(text.data(), text.size(), ' ');
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t last = 0;  // the space mark of the byte before this word, in bit 7
    for (; n >= 8; p += 8, n -= 8) {
        const std::uint64_t word = bytes::Load(p);
        const std::uint64_t spaces = bytes::EqualMask(word, ' ');
        if (((spaces & ((spaces << 8) | last)) | (word & bytes::kHighs)) != 0) return false;
        last = spaces >> 56;
    }
    // The last word again, overlapping what the loop saw: its pairs of bytes cover the rest.
    if (n > 0 && text.size() >= 8) {
        const std::uint64_t word = bytes::Load(text.data() + text.size() - 8);
        const std::uint64_t spaces = bytes::EqualMask(word, ' ');
        return ((spaces & (spaces << 8)) | (word & bytes::kHighs)) == 0;
    }
    bool space = last != 0;
    for (; n > 0; ++p, --n) {
        if ((*p == ' ' && space) || (static_cast<unsigned char>(*p) & 0x80) != 0) return false;
        space = *p == ' ';
    }
    return true;
}

// The length of the first line of Simple `text` in `room` columns: its longest start that ends
// at a word's end and fits, or its first word where that alone is wider.
std::size_t FirstLine(std::string_view text, std::size_t room) {
    if (text.size() <= room) return text.size();
    if (text[room] == ' ') return room;
    const std::size_t space = text.rfind(' ', room);
    if (space != std::string_view::npos) return space;
    return std::min(text.find(' '), text.size());
}

class Sheet final : public Format {
public:
    void Begin(const RunInfo& run, std::string&) override {
        Lay(*run.labels, run.kind);
        rules_ = run.rules;
    }

    void Character(const CharacterView& view, std::string& out) override {
        if (view.kind() != kind_) Lay(view.labels(), view.kind());  // a set of several kinds
        if (!first_) out += '\n';
        first_ = false;
        kinds_seen_ |= KindBit(view.kind());
        PieceWriter w(out);
        Heading(view, w);
        Cells(w.Flush(), view, attributes_);
        Cells(out, view, body_);
        if (view.labels().all_fields) {
            BonusRows(out, view);
        } else {
            StatBonuses(w, view);
        }
        Notes(view, w);
        Details(view, w.Flush());
    }

    // --glossary: under the last sheet, what each label shown means, for every kind written.
    void End(const RunInfo& run, bool whole, std::string& out) override {
        if (!whole || !run.labels->glossary || kinds_seen_ == 0) return;
        const Labels& labels = *run.labels;
        std::vector<std::pair<std::string_view, std::string_view>> entries;
        for (const FieldSpec& field : AllFields()) {
            const std::string_view description = labels.description[field.id];
            if (description.empty()) continue;
            const bool shown = std::any_of(kKinds.begin(), kKinds.end(), [&](Kind kind) {
                return (kinds_seen_ & KindBit(kind)) != 0 &&
                       (ShowsField(labels, kind, {}, field) ||
                        (kind == Kind::monster && GeneratorWrites(kind, kPredatorClass, field)));
            });
            if (shown) entries.emplace_back(labels.field[field.id], description);
        }
        if (entries.empty()) return;
        std::size_t width = 0;
        for (const auto& entry : entries)
            width = std::max(width, TextColumns(entry.first));
        const std::size_t indent = 2 + width + 2;
        indent_.assign(indent, ' ');
        out += "\nGlossary\n";
        for (const auto& [label, description] : entries) {
            out += "  ";
            AppendPadded(out, label, width + 2);
            WrapAfter(out, description, indent, indent_, indent);
        }
    }

private:
    static constexpr std::string_view kPredatorClass = vocabulary::kPredatorTitle;

    // The blocks of the fields that `kind` writes.
    void Lay(const Labels& labels, Kind kind) {
        kind_ = kind;
        attributes_ = MakeBlock(labels, kind, {FieldGroup::attributes});
        body_ = MakeBlock(labels, kind, {FieldGroup::body, FieldGroup::pools});
    }

    void Heading(const CharacterView& view, PieceWriter& w) {
        heading_.clear();
        heading_ += view.Name(TextForm::readable);
        if (!heading_.empty()) heading_ += ", ";
        heading_ += view.Title(TextForm::readable);
        heading_ += " (";  // as the wrapping makes any run of spaces
        AppendSeedLabel(heading_, view.id());
        heading_ += ')';
        if (heading_.size() <= kSheetWidth && Simple(heading_)) {
            // One line, as WrapText writes it, its rule as long.
            w.Put(heading_);
            w.Put('\n');
            w.Fill(heading_.size(), '=');
        } else {
            std::string& out = w.Flush();
            const std::size_t start = out.size();
            WrapText(out, heading_, "", "");
            std::size_t rule = 0;
            for (std::size_t at = start; at < out.size();) {
                const std::size_t end = out.find('\n', at);
                rule = std::max(rule, TextColumns(std::string_view(out).substr(at, end - at)));
                at = end + 1;
            }
            out.append(std::min(rule, kSheetWidth), '=');
        }
        w.Put('\n');
        // The rules in use on a line of their own, so that the heading keeps to its line.
        if (!rules_.empty()) {
            AppendRulesLine(w.Flush(), rules_);
            w.Put('\n');
        }
        w.Put('\n');
    }

    // One label for each group of notes (a title), the texts in one column.
    void Notes(const CharacterView& view, PieceWriter& w) {
        const std::span<const NoteGroup> groups = view.Groups(TextForm::readable);
        std::size_t label_width = 0;
        title_columns_.resize(groups.size());
        for (std::size_t g = 0; g < groups.size(); ++g) {
            title_columns_[g] = TextColumns(groups[g].title);
            label_width = std::max(label_width, title_columns_[g] + 1);
        }
        w.Put("Notes (");
        AppendInt(w, static_cast<long long>(view.NoteCount()));
        w.Put(")\n");
        const std::size_t indent = 2 + label_width + 2;
        indent_.assign(indent, ' ');
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const NoteGroup& group = groups[g];
            bool labelled = false;
            const std::size_t pad = indent - 2 - title_columns_[g] - 1;
            for (const Note& note : group.notes) {
                // A note without text, such as "Skills", reads as a dash.
                const std::string_view text = note.text.empty() ? kNoText : note.text;
                if (labelled) {
                    w.Fill(indent);
                } else {
                    w.Put("  ");
                    w.Put(note.title);
                    w.Put(':');
                    w.Fill(pad);
                    labelled = true;
                }
                if (text.size() <= kSheetWidth - std::min(kSheetWidth, indent) && Simple(text)) {
                    // One line, as WrapAfter writes it.
                    w.Put(text);
                    w.Put('\n');
                    continue;
                }
                WrapAfter(w.Flush(), text, indent, indent_, indent);
            }
        }
    }

    // The details under a heading of their own, each title a label, the texts in one column.
    // Every character of a kind rolls the same tables, under the same titles: the column is
    // the kind's, and the lines of a row alone are kept for the next that draws it.
    void Details(const CharacterView& view, std::string& out) {
        const std::span<const Detail> details = view.Details(TextForm::readable);
        if (details.empty()) return;
        const auto kind = static_cast<std::size_t>(view.kind());
        std::size_t& indent = detail_indents_[kind];
        if (indent == 0) {
            std::size_t label_width = 0;
            for (const Detail& detail : details)
                label_width = std::max(label_width, TextColumns(detail.title) + 1);
            indent = 2 + label_width + 2;
        }
        out += "\nDetails\n";
        for (const Detail& detail : details) {
            const std::optional<std::string_view> kept = detail_rows_[kind].Find(
                detail, [&](std::string& made) { DetailLines(detail, indent, made); });
            if (kept)
                out += *kept;
            else
                DetailLines(detail, indent, out);
        }
    }

    // "  Title:  text", wrapped under the text's first column `indent`.
    void DetailLines(const Detail& detail, std::size_t indent, std::string& out) {
        indent_.assign(indent, ' ');
        out += "  ";
        out += detail.title;
        out += ':';
        out.append(indent - 2 - TextColumns(detail.title) - 1, ' ');
        WrapAfter(out, detail.text, indent, indent_, indent);
    }

    static constexpr std::string_view kNoText = "-";

    bool first_ = true;
    unsigned kinds_seen_ = 0;  // KindBit()s of the characters written
    Kind kind_ = Kind::monster;
    CellBlock attributes_;
    CellBlock body_;
    std::string_view rules_;
    std::string heading_;
    std::vector<std::size_t> title_columns_;  // of each group's title, while the notes are written
    std::string indent_;
    std::array<DetailRows, kKinds.size()> detail_rows_;        // by kind
    std::array<std::size_t, kKinds.size()> detail_indents_{};  // by kind; 0: not known yet
};

}  // namespace

std::unique_ptr<Format> MakeSheet() {
    return std::make_unique<Sheet>();
}

void WrapText(std::string& out, std::string_view text, std::string_view first,
              std::string_view indent, std::size_t width) {
    WrapText(out, text, first, TextColumns(first), indent, TextColumns(indent), width);
}

void WrapText(std::string& out, std::string_view text, std::string_view first,
              std::size_t first_columns, std::string_view indent, std::size_t indent_columns,
              std::size_t width) {
    out += first;
    WrapAfter(out, text, first_columns, indent, indent_columns, width);
}

void WrapAfter(std::string& out, std::string_view text, std::size_t column, std::string_view indent,
               std::size_t indent_columns, std::size_t width) {
    if (text.empty()) {
        TrimLine(out);
        return;
    }
    if (Simple(text)) {
        std::size_t room = width - std::min(width, column);
        for (;;) {
            const std::size_t line = FirstLine(text, room);
            out.append(text.data(), line);
            out += '\n';
            if (line == text.size()) return;
            text.remove_prefix(line + 1);
            out += indent;
            room = width - std::min(width, indent_columns);
        }
    }
    bool line_has_word = false;
    std::size_t at = 0;
    const std::size_t size = text.size();
    while (at < size) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        std::size_t end = at;
        std::size_t word_columns = 0;
        for (; end < size && text[end] != ' '; ++end)
            word_columns += (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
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
        out.append(text.data() + at, end - at);
        column += word_columns;
        line_has_word = true;
        at = end;
    }
    TrimLine(out);
}

}  // namespace host
