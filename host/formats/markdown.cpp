#include "host/formats/markdown.h"

#include <array>

#include "host/catalog/formats.h"
#include "host/formats/format.h"
#include "host/formats/write.h"

namespace host {
namespace {

constexpr std::array<bool, 256> MakePunctuation() {
    std::array<bool, 256> table{};
    for (char c : std::string_view("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"))
        table[static_cast<unsigned char>(c)] = true;
    return table;
}
constexpr std::array<bool, 256> kPunctuation = MakePunctuation();

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

class Markdown final : public Format {
public:
    // Each field's row up to its value, "| Label | ", made once for the run.
    void Begin(const RunInfo& run, std::string&) override {
        rules_ = run.rules;
        for (const FieldSpec& field : AllFields()) {
            std::string& row = rows_[field.id];
            row = "| ";
            AppendMarkdownText(row, run.labels->field[field.id]);
            row += " | ";
        }
    }

    void Character(const CharacterView& view, std::string& out) override {
        if (!first_) out += '\n';
        first_ = false;
        out += "## ";
        AppendMarkdownText(out, view.Title(TextForm::readable));
        out += " (";
        AppendSeedLabel(out, view.id());
        AppendMarkdownText(out, MakeRulesLabel());
        out += ")\n\n| Field | Value |\n| :--- | ---: |\n";
        for (const FieldSpec& field : AllFields()) {
            const int value = view.Value(field);
            if (!KindWrites(view.kind(), field) &&
                (field.group != FieldGroup::inputs || value == 0)) {
                continue;
            }
            out += rows_[field.id];
            AppendInt(out, value);
            out += " |\n";
        }
        const std::span<const Note> notes = view.Notes(TextForm::readable);
        out += "\n### Notes (";
        AppendInt(out, static_cast<long long>(notes.size()));
        out += ")\n\n";
        for (const Note& note : notes) {
            const std::string_view title = Trimmed(note.title);
            const std::string_view text = Trimmed(note.text);
            out += "- ";
            if (!title.empty()) {
                out += "**";
                AppendMarkdownText(out, title);
                out += text.empty() ? ":**" : ":** ";
            }
            if (text.empty() && title.empty()) out += "\\-";
            AppendMarkdownText(out, text);
            out += '\n';
        }
    }

private:
    std::string MakeRulesLabel() const {
        std::string label;
        AppendRulesLabel(label, rules_);
        return label;
    }

    bool first_ = true;
    std::string_view rules_;
    std::array<std::string, kFieldCount> rows_;
};

}  // namespace

std::unique_ptr<Format> MakeMarkdown() {
    return std::make_unique<Markdown>();
}

void AppendMarkdownText(std::string& out, std::string_view text) {
    text = Trimmed(text);
    std::size_t run = 0;  // start of the bytes not yet written
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!kPunctuation[static_cast<unsigned char>(c)]) continue;
        // A backslash before any ASCII punctuation is a literal character in CommonMark, inside
        // a table cell too (where it also keeps '|' from ending the cell).
        out.append(text.substr(run, i - run));
        out += '\\';
        out += c;
        // GitHub's extended autolinks find e-mail addresses across escapes; a word joiner
        // (U+2060, invisible) after the '@' leaves no domain to link.
        if (c == '@') out += "\xE2\x81\xA0";
        run = i + 1;
    }
    out.append(text.substr(run));
}

}  // namespace host
