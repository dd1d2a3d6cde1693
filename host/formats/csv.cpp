#include "host/formats/csv.h"

#include <fmt/compile.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "host/formats/format.h"
#include "host/formats/formats.h"
#include "host/formats/write.h"
#include "host/view/bytes.h"

namespace host {
namespace {

// True when a spreadsheet would read a text field that starts like `text` as a formula.
bool StartsFormula(std::string_view text) {
    if (text.empty()) return false;
    const char c = text.front();
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// The bytes that ask for a field's quotes: a ',', CR, LF or '"'; and the '"', doubled inside.
constexpr bytes::ByteSet kQuoted{",\r\n\""};
constexpr bytes::ByteSet kQuote{"\""};

// Appends `text` as the inside of a quoted field, its quotes doubled; true when it holds a ',',
// a '"', a CR or an LF, so that its field must be quoted.
bool AppendBody(std::string& out, std::string_view text) {
    const std::size_t first = bytes::FindIn<kQuoted>(text);
    if (first == text.size() || !bytes::AnyIn<kQuote>(text.substr(first))) {
        out += text;
        return first < text.size();
    }
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return true;
}

// Which columns of the record a kind fills: the fields its call writes, and the host's two
// inputs, which every run has. The others stay empty, so that no column reads as a value that
// no generator gave.
using Filled = std::array<bool, kFieldCount>;

Filled FilledBy(Kind kind) {
    Filled filled{};
    for (const FieldSpec& field : AllFields())
        filled[field.id] = KindWrites(kind, field) || field.group == FieldGroup::inputs;
    return filled;
}

// Appends ",value" for every field of the record ("," alone for a field the kind does not fill), in
// one piece.
void AppendValues(PieceWriter& out, const CharacterView& view) {
    static const std::array<Filled, 3> filled = {FilledBy(Kind::human), FilledBy(Kind::predator),
                                                 FilledBy(Kind::monster)};
    const Filled& kind = filled[static_cast<std::size_t>(view.kind())];
    std::array<int, kFieldCount> values;
    view.CopyValues(values);
    constexpr std::size_t kMost = kFieldCount * 12;
    static_assert(kMost <= PieceWriter::kRoom);
    char* const text = out.Room(kMost);
    char* at = text;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        *at++ = ',';
        if (kind[i]) at = PutInt(at, values[i]);
    }
    out.Unput(kMost - static_cast<std::size_t>(at - text));
}

// A text field as AppendCsvField writes it: as it stands where it needs neither quotes nor the
// formula's mark, as most do.
void PutCsvField(PieceWriter& out, std::string_view text) {
    if (!StartsFormula(text) && bytes::FindIn<kQuoted>(text) == text.size()) {
        out.Put(text);
        return;
    }
    AppendCsvField(out.Flush(), text);
}

// The notes (or the details: each Pair has a title and a text) as one field: "title: text |
// title: text", quoted where it needs it.
template <typename Pair>
void AppendNotesCell(std::string& out, std::span<const Pair> notes) {
    const std::size_t cell = out.size();
    const bool formula = !notes.empty() && StartsFormula(notes[0].title);
    std::size_t size = formula ? 1 : 0;
    for (const Pair& note : notes)
        size += note.title.size() + note.text.size();
    size += 2 * notes.size() + (notes.empty() ? 0 : 3 * (notes.size() - 1));
    // Copied after a place for the opening quote, then looked at; where a text holds a quote,
    // written again with the quotes doubled.
    char* const start = Extend(out, 1 + size + 1);
    char* at = start + 1;
    if (formula) *at++ = '\'';
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (i > 0) at = Put(at, " | ");
        bytes::Copy(at, notes[i].title.data(), notes[i].title.size());
        at += notes[i].title.size();
        at = Put(at, ": ");
        bytes::Copy(at, notes[i].text.data(), notes[i].text.size());
        at += notes[i].text.size();
    }
    // The cell looked at whole, once: its separators hold nothing that asks for quotes.
    const std::string_view body(start + 1, size);
    const std::size_t first = bytes::FindIn<kQuoted>(body);
    const bool quoted = first < body.size();
    if (quoted && bytes::AnyIn<kQuote>(body.substr(first))) {
        out.resize(cell);
        if (formula) out += '\'';
        for (std::size_t i = 0; i < notes.size(); ++i) {
            if (i > 0) out += " | ";
            AppendBody(out, notes[i].title);
            out += ": ";
            AppendBody(out, notes[i].text);
        }
        out.insert(cell, 1, '"');
        out += '"';
        return;
    }
    if (quoted) {
        *start = '"';
        *at = '"';
        return;
    }
    std::memmove(start, start + 1, size);
    out.resize(cell + size);
}

class Csv final : public Format {
public:
    void Begin(const RunInfo& run, std::string& out) override {
        rules_ = run.rules;
        details_ = run.labels != nullptr && run.labels->details != nullptr;
        out += "generator,title,seed,index,name,rules";
        for (const FieldSpec& field : AllFields()) {
            out += ',';
            out += field.column;
        }
        out += ",note_count,notes";
        out += details_ ? ",details\r\n" : "\r\n";
    }

    void Character(const CharacterView& view, std::string& block) override {
        PieceWriter out(block);
        out.Put(KindName(view.kind()));
        out.Put(',');
        PutCsvField(out, view.Title(TextForm::readable));
        out.Put(',');
        AppendInt(out, view.id().seed);
        out.Put(',');
        AppendInt(out, view.id().index);
        out.Put(',');
        PutCsvField(out, view.Name(TextForm::readable));
        out.Put(',');
        PutCsvField(out, rules_);
        AppendValues(out, view);
        const std::span<const Note> notes = view.Notes(TextForm::readable);
        out.Put(',');
        AppendInt(out, static_cast<long long>(notes.size()));
        out.Put(',');
        AppendNotesCell(out.Flush(), notes);
        if (details_) {
            block += ',';
            AppendNotesCell(block, view.Details(TextForm::readable));
        }
        out.Put("\r\n");
    }

private:
    std::string_view rules_;
    bool details_ = false;  // the run rolls details: a cell of them after the notes
};

}  // namespace

std::unique_ptr<Format> MakeCsv() {
    return std::make_unique<Csv>();
}

void AppendCsvField(std::string& out, std::string_view text) {
    const std::size_t start = out.size();
    if (StartsFormula(text)) out += '\'';
    if (AppendBody(out, text)) {
        out.insert(start, 1, '"');
        out += '"';
    }
}

}  // namespace host
