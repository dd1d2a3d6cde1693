#include "host/formats/csv.h"

#include "host/formats/makers.h"
#include "host/formats/write.h"

namespace host {
namespace {

constexpr std::string_view kSpecial = ",\"\r\n";

bool NeedsQuotes(std::string_view text) {
    return text.find_first_of(kSpecial) != std::string_view::npos;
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
    void Begin(const RunInfo&, std::string& out) override {
        out += "generator,title,seed,index";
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
