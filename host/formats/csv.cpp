#include "host/formats/csv.h"

#include <cstdint>

#include "host/formats/makers.h"
#include "host/formats/write.h"
#include "host/view/bytes.h"

namespace host {
namespace {

// True when a byte of `text` is ',', '"', CR or LF.
bool NeedsQuotes(std::string_view text) {
    const char* p = text.data();
    std::size_t n = text.size();
    for (; n >= 8; p += 8, n -= 8) {
        const std::uint64_t w = bytes::Load(p);
        if ((bytes::AnyEqual(w, ',') | bytes::AnyEqual(w, '"') | bytes::AnyBelow(w, 0x0E)) != 0) {
            break;  // a candidate: the byte loop below decides
        }
    }
    unsigned special = 0;
    for (; n > 0; ++p, --n)
        special |= static_cast<unsigned>(*p == ',' || *p == '"' || *p == '\r' || *p == '\n');
    return special != 0;
}

// The quoted body of a field: quotes doubled.
void AppendQuotedBody(std::string& out, std::string_view text) {
    for (std::size_t at = 0;;) {
        const std::size_t quote = text.find('"', at);
        if (quote == std::string_view::npos) {
            out.append(text.substr(at));
            return;
        }
        out.append(text.substr(at, quote + 1 - at));
        out += '"';
        at = quote + 1;
    }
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
        for (const FieldSpec& field : AllFields()) {
            out += ',';
            AppendInt(out, view.Value(field));
        }
        const std::span<const Note> notes = view.Notes(TextForm::readable);
        out += ',';
        AppendInt(out, static_cast<long long>(notes.size()));
        out += ',';
        bool quoted = false;
        for (const Note& note : notes)
            quoted = quoted || NeedsQuotes(note.title) || NeedsQuotes(note.text);
        if (quoted) out += '"';
        for (std::size_t i = 0; i < notes.size(); ++i) {
            if (i > 0) out += " | ";
            AppendQuotedBody(out, notes[i].title);
            out += ": ";
            AppendQuotedBody(out, notes[i].text);
        }
        if (quoted) out += '"';
        out += "\r\n";
    }

private:
    std::string_view rules_;
};

}  // namespace

void AppendCsvField(std::string& out, std::string_view text) {
    if (!NeedsQuotes(text)) {
        out += text;
        return;
    }
    out += '"';
    AppendQuotedBody(out, text);
    out += '"';
}

std::unique_ptr<Format> MakeCsv() {
    return std::make_unique<Csv>();
}

}  // namespace host
