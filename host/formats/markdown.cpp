#include "host/formats/markdown.h"

#include <array>

#include "host/catalog/formats.h"
#include "host/formats/format.h"
#include "host/formats/markdown_text.h"
#include "host/formats/write.h"

namespace host {
namespace {

// The number tables, one a group, in the order the cards show them.
struct GroupTable {
    FieldGroup group;
    std::string_view heading;  // empty: the labels' name for the block
};
constexpr GroupTable kGroupTables[] = {{FieldGroup::attributes, "Attributes"},
                                       {FieldGroup::pools, "Pools"},
                                       {FieldGroup::body, "Body"},
                                       {FieldGroup::bonuses, ""},
                                       {FieldGroup::extra_bonuses, ""}};

std::string_view HeadingOf(const GroupTable& table, const Labels& labels) {
    if (!table.heading.empty()) return table.heading;
    return table.group == FieldGroup::bonuses ? labels.bonuses : labels.extra_bonuses;
}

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

class Markdown final : public Format {
public:
    void Begin(const RunInfo& run, std::string&) override { rules_ = run.rules; }

    void Character(const CharacterView& view, std::string& out) override {
        if (!first_) out += '\n';
        first_ = false;
        AppendHeading(out, view);
        for (const GroupTable& table : kGroupTables)
            AppendGroup(out, view, table);
        if (const BonusInputs inputs = InputsOf(view); inputs.shown()) {
            out += "\nBonus inputs: ";
            AppendInputs(out, inputs);
            out += '\n';
        }
        AppendMarkdownNotes(out, view);
    }

private:
    // "## Title (seed 7, #3, rules mine.toml 1a2b3c4d5e6f)".
    void AppendHeading(std::string& out, const CharacterView& view) const {
        std::string seed = " (";
        AppendSeedLabel(seed, view.id());
        std::string rules;
        AppendRulesLabel(rules, rules_);
        const MarkdownPiece pieces[] = {{TrimMarkdownSpace(view.Title(TextForm::readable))},
                                        {seed, true},
                                        {rules},
                                        {")", true}};
        out += "## ";
        AppendMarkdownLine(out, pieces, MarkdownPlace::inline_text);
        out += '\n';
    }

    // The group's fields that the kind writes, under a bold heading.
    void AppendGroup(std::string& out, const CharacterView& view, const GroupTable& table) {
        const std::span<const FieldSpec* const> fields = KindFields(view.kind(), table.group);
        if (fields.empty()) return;
        labels_.clear();
        values_.clear();
        for (const FieldSpec* field : fields) {
            labels_.push_back(TrimMarkdownSpace(view.Label(*field)));
            values_.push_back(view.Value(*field));
        }
        const MarkdownPiece heading[] = {
            {"**", true}, {TrimMarkdownSpace(HeadingOf(table, view.labels()))}, {"**", true}};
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

void AppendMarkdownNotes(std::string& out, const CharacterView& view) {
    const std::span<const Note> notes = view.Notes(TextForm::readable);
    out += "\n### Notes (";
    AppendInt(out, static_cast<long long>(notes.size()));
    out += ")\n\n";
    for (const Note& note : notes) {
        const std::string_view title = TrimMarkdownSpace(note.title);
        const std::string_view text = TrimMarkdownSpace(note.text);
        out += "- ";
        if (title.empty() && text.empty()) {
            out += "\\-\n";  // an item of its own, not an empty one that a list would swallow
            continue;
        }
        if (title.empty()) {
            AppendMarkdownText(out, text, MarkdownPlace::block_start);
        } else {
            const MarkdownPiece pieces[] = {
                {"**", true}, {title}, {text.empty() ? ":**" : ":** ", true}, {text}};
            AppendMarkdownLine(out, pieces, MarkdownPlace::inline_text);
        }
        out += '\n';
    }
}

}  // namespace host
