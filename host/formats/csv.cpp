#include "host/formats/csv.h"

#include <fmt/compile.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "host/catalog/formats.h"
#include "host/formats/format.h"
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

// The bytes that decide a field's quoting: a ',', CR or LF asks for quotes, a '"' too, and is
// doubled.
constexpr std::uint8_t kQuoted = 1, kQuote = 2;
constexpr bytes::Classes kFieldBytes =
    bytes::WithClass(bytes::WithClass({}, ",\r\n", kQuoted), "\"", kQuote);

// Appends `text` as the inside of a quoted field, its quotes doubled; true when it holds a ',',
// a '"', a CR or an LF, so that its field must be quoted.
bool AppendBody(std::string& out, std::string_view text) {
    const std::uint8_t found = bytes::ClassesIn(text, kFieldBytes);
    if ((found & kQuote) == 0) {
        out += text;
        return found != 0;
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
void AppendValues(std::string& out, const CharacterView& view) {
    static const std::array<Filled, 3> filled = {FilledBy(Kind::human), FilledBy(Kind::predator),
                                                 FilledBy(Kind::monster)};
    const Filled& kind = filled[static_cast<std::size_t>(view.kind())];
    std::array<int, kFieldCount> values;
    view.CopyValues(values);
    char text[kFieldCount * 12];
    char* at = text;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        *at++ = ',';
        if (kind[i]) at = fmt::format_to(at, FMT_COMPILE("{}"), values[i]);
    }
    out.append(text, static_cast<std::size_t>(at - text));
}

class Csv final : public Format {
public:
    void Begin(const RunInfo& run, std::string& out) override {
        rules_ = run.rules;
        out += "generator,title,seed,index,name,rules";
        for (const FieldSpec& field : AllFields()) {
            out += ',';
            out += field.column;
        }
        out += ",note_count,notes\r\n";
    }

    void Character(const CharacterView& view, std::string& out) override {
        out += KindName(view.kind());
        out += ',';
        AppendCsvField(out, view.Title(TextForm::readable));
        out += ',';
        AppendInt(out, view.id().seed);
        out += ',';
        AppendInt(out, view.id().index);
        out += ',';
        AppendCsvField(out, view.Name(TextForm::readable));
        out += ',';
        AppendCsvField(out, rules_);
        AppendValues(out, view);
        const std::span<const Note> notes = view.Notes(TextForm::readable);
        out += ',';
        AppendInt(out, static_cast<long long>(notes.size()));
        out += ',';
        // Written as the inside of a quoted field; the quotes go round it where it needs them.
        const std::size_t cell = out.size();
        if (!notes.empty() && StartsFormula(notes[0].title)) out += '\'';
        bool quoted = false;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            if (i > 0) out += " | ";
            quoted |= AppendBody(out, notes[i].title);
            out += ": ";
            quoted |= AppendBody(out, notes[i].text);
        }
        if (quoted) {
            out.insert(cell, 1, '"');
            out += '"';
        }
        out += "\r\n";
    }

private:
    std::string_view rules_;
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
