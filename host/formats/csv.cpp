#include "host/formats/csv.h"

#include <fmt/compile.h>

#include <array>
#include <cstdint>

#include "host/catalog/formats.h"
#include "host/formats/format.h"
#include "host/formats/write.h"
#include "host/view/bytes.h"

namespace host {
namespace {

// Appends `text` as the inside of a quoted field, its quotes doubled; true when it holds a ',',
// a '"', a CR or an LF, so that its field must be quoted.
bool AppendBody(std::string& out, std::string_view text) {
    std::uint64_t commas = 0, quotes = 0;  // commas: ',', CR and LF
    const char* p = text.data();
    std::size_t n = text.size();
    for (; n >= 8; p += 8, n -= 8) {
        const std::uint64_t word = bytes::Load(p);
        commas |=
            bytes::AnyEqual(word, ',') | bytes::AnyEqual(word, '\r') | bytes::AnyEqual(word, '\n');
        quotes |= bytes::AnyEqual(word, '"');
    }
    for (; n > 0; ++p, --n) {
        commas |= static_cast<std::uint64_t>(*p == ',' || *p == '\r' || *p == '\n');
        quotes |= static_cast<std::uint64_t>(*p == '"');
    }
    if (quotes == 0) {
        out += text;
        return commas != 0;
    }
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return true;
}

// Appends ",value" for every field of the record, in one piece.
void AppendValues(std::string& out, const CharacterView& view) {
    std::array<int, kFieldCount> values;
    view.CopyValues(values);
    char text[kFieldCount * 12];
    char* at = text;
    for (int value : values) {
        *at++ = ',';
        at = fmt::format_to(at, FMT_COMPILE("{}"), value);
    }
    out.append(text, static_cast<std::size_t>(at - text));
}

class Csv final : public Format {
public:
    void Begin(const RunInfo& run, std::string& out) override {
        rules_ = run.rules;
        out += "generator,title,seed,index";
        if (!rules_.empty()) out += ",rules";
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
        if (!rules_.empty()) {
            out += ',';
            AppendCsvField(out, rules_);
        }
        AppendValues(out, view);
        const std::span<const Note> notes = view.Notes(TextForm::readable);
        out += ',';
        AppendInt(out, static_cast<long long>(notes.size()));
        out += ',';
        // Written as the inside of a quoted field; the quotes go round it where it needs them.
        const std::size_t cell = out.size();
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
    if (AppendBody(out, text)) {
        out.insert(start, 1, '"');
        out += '"';
    }
}

}  // namespace host
