#include "host/formats/markdown.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/catalog/formats.h"
#include "host/formats/format.h"
#include "host/formats/markdown_text.h"
#include "host/formats/write.h"

namespace host {
namespace {

// The number tables, one a group, in the order the cards show them.
constexpr FieldGroup kTableGroups[] = {FieldGroup::attributes, FieldGroup::pools, FieldGroup::body,
                                       FieldGroup::bonuses, FieldGroup::extra_bonuses};

// "| a | b |\n| ---: | ---: |\n| 1 | 2 |\n": one table of labelled numbers, a column each.
void AppendTable(std::string& out, std::span<const std::string_view> labels,
                 std::span<const int> values) {
    for (std::string_view label : labels) {
        out += "| ";
        AppendMarkdownText(out, label, MarkdownPlace::table_cell);
        out += ' ';
    }
    out += "|\n";
    for (std::size_t i = 0; i < labels.size(); ++i)
        out += "| ---: ";
    out += "|\n";
    for (int value : values) {
        out += "| ";
        AppendInt(out, value);
        out += ' ';
    }
    out += "|\n";
}

// "**Title:** text", or the text alone where the title is empty, as an item's line.
void AppendNoteLine(std::string& out, std::string_view title, std::string_view text) {
    if (title.empty() && text.empty()) {
        out += "\\-";  // an item of its own, not an empty one that a list would swallow
    } else if (title.empty()) {
        AppendMarkdownText(out, text, MarkdownPlace::block_start);
    } else {
        const MarkdownPiece pieces[] = {
            {"**", true}, {title}, {text.empty() ? ":**" : ":** ", true}, {text}};
        AppendMarkdownLine(out, pieces, MarkdownPlace::inline_text);
    }
    out += '\n';
}

// The notes of `view`: "### Notes (N)", then a list item a group of notes (the view's groups),
// "**Title:** text", or for a group of more "**Title:**" over a list of its texts.
void AppendMarkdownNotes(std::string& out, const CharacterView& view) {
    out += "\n### Notes (";
    AppendInt(out, static_cast<long long>(view.NoteCount()));
    out += ")\n\n";
    for (const NoteGroup& group : view.Groups(TextForm::readable)) {
        const std::string_view title = TrimMarkdownSpace(group.title);
        out += "- ";
        if (group.notes.size() == 1) {
            AppendNoteLine(out, title, TrimMarkdownSpace(group.notes[0].text));
            continue;
        }
        // A group of more: its title as the item, its texts as a list inside it.
        AppendNoteLine(out, title, {});
        for (const Note& note : group.notes) {
            out += "  - ";
            AppendNoteLine(out, {}, TrimMarkdownSpace(note.text));
        }
    }
}

// The details of `view`, where it has any: "### Details", then "**Title:** text" an item each.
void AppendMarkdownDetails(std::string& out, const CharacterView& view) {
    const std::span<const Detail> details = view.Details(TextForm::readable);
    if (details.empty()) return;
    out += "\n### Details\n\n";
    for (const Detail& detail : details) {
        out += "- ";
        AppendNoteLine(out, TrimMarkdownSpace(detail.title), TrimMarkdownSpace(detail.text));
    }
}

class Markdown final : public Format {
public:
    void Begin(const RunInfo& run, std::string&) override { rules_ = run.rules; }

    void Character(const CharacterView& view, std::string& out) override {
        if (!first_) out += '\n';
        first_ = false;
        AppendHeading(out, view);
        for (FieldGroup group : kTableGroups)
            AppendGroup(out, view, group);
        if (const BonusInputs inputs = InputsOf(view); inputs.shown()) {
            out += "\nBonus inputs: ";
            AppendInputs(out, inputs);
            out += '\n';
        }
        AppendMarkdownNotes(out, view);
        AppendMarkdownDetails(out, view);
    }

private:
    // "## Name, Title (seed 7, #3, rules mine.toml 1a2b3c4d5e6f)".
    void AppendHeading(std::string& out, const CharacterView& view) const {
        std::string seed = " (";
        AppendSeedLabel(seed, view.id());
        std::string rules;
        AppendRulesLabel(rules, rules_);
        const MarkdownPiece pieces[] = {{TrimMarkdownSpace(view.Name(TextForm::readable))},
                                        {", ", true},
                                        {TrimMarkdownSpace(view.Title(TextForm::readable))},
                                        {seed, true},
                                        {rules},
                                        {")", true}};
        out += "## ";
        AppendMarkdownLine(out, pieces, MarkdownPlace::inline_text);
        out += '\n';
    }

    // The group's fields that the kind writes, under a bold heading.
    void AppendGroup(std::string& out, const CharacterView& view, FieldGroup group) {
        const std::span<const FieldSpec* const> fields = KindFields(view.kind(), group);
        if (fields.empty()) return;
        labels_.clear();
        values_.clear();
        for (const FieldSpec* field : fields) {
            labels_.push_back(TrimMarkdownSpace(view.Label(*field)));
            values_.push_back(view.Value(*field));
        }
        const MarkdownPiece heading[] = {
            {"**", true}, {TrimMarkdownSpace(GroupHeading(view.labels(), group))}, {"**", true}};
        out += '\n';
        AppendMarkdownLine(out, heading, MarkdownPlace::block_start);
        out += "\n\n";
        AppendTable(out, labels_, values_);
    }

    bool first_ = true;
    std::string_view rules_;
    std::vector<std::string_view> labels_;
    std::vector<int> values_;
};

}  // namespace

std::unique_ptr<Format> MakeMarkdown() {
    return std::make_unique<Markdown>();
}

}  // namespace host
