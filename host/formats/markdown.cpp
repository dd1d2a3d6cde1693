#include "host/formats/markdown.h"

#include <fmt/compile.h>

#include <array>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/formats/format.h"
#include "host/formats/formats.h"
#include "host/formats/markdown_text.h"
#include "host/formats/write.h"

namespace host {
namespace {

// The number tables, one a group, in the order the cards show them.
constexpr FieldGroup kTableGroups[] = {FieldGroup::attributes, FieldGroup::pools, FieldGroup::body,
                                       FieldGroup::bonuses, FieldGroup::extra_bonuses};

// A group's bold heading and the head of its table ("| a | b |\n| ---: | ---: |\n"), which
// the values' row follows: the same for every character of a kind.
std::string TableHead(const Labels& labels, FieldGroup group,
                      std::span<const FieldSpec* const> fields) {
    std::string out = "\n";
    const MarkdownPiece heading[] = {
        {"**", true}, {TrimMarkdownSpace(GroupHeading(labels, group))}, {"**", true}};
    AppendMarkdownLine(out, heading, MarkdownPlace::block_start);
    out += "\n\n";
    for (const FieldSpec* field : fields) {
        out += "| ";
        AppendMarkdownText(out, TrimMarkdownSpace(labels.field[field->id]),
                           MarkdownPlace::table_cell);
        out += ' ';
    }
    out += "|\n";
    for (std::size_t i = 0; i < fields.size(); ++i)
        out += "| ---: ";
    out += "|\n";
    return out;
}

// "| 1 | 2 |\n": the values of `fields`, a column each.
void AppendValueRow(PieceWriter& out, const CharacterView& view,
                    std::span<const FieldSpec* const> fields) {
    std::array<int, kFieldCount> values;
    view.CopyValues(values);
    constexpr std::size_t kMost = kFieldCount * 14 + 2;
    static_assert(kMost <= PieceWriter::kRoom);
    char* const text = out.Room(kMost);
    char* at = text;
    for (const FieldSpec* field : fields) {
        *at++ = '|';
        *at++ = ' ';
        at = PutInt(at, values[field->id]);
        *at++ = ' ';
    }
    *at++ = '|';
    *at++ = '\n';
    out.Unput(kMost - static_cast<std::size_t>(at - text));
}

// "**Title:** text", or the text alone where the title is empty, as an item's line.
void AppendNoteLine(PieceWriter& out, std::string_view title, std::string_view text) {
    if (title.empty() && text.empty()) {
        out.Put("\\-");  // an item of its own, not an empty one that a list would swallow
    } else if (title.empty()) {
        AppendMarkdownText(out, text, MarkdownPlace::block_start);
    } else {
        const MarkdownPiece pieces[] = {
            {"**", true},
            {title},
            {text.empty() ? std::string_view(":**") : std::string_view(":** "), true},
            {text}};
        AppendMarkdownLine(out, pieces, MarkdownPlace::inline_text);
    }
    out.Put('\n');
}

// The notes of `view`: "### Notes (N)", then a list item a group of notes (the view's groups),
// "**Title:** text", or for a group of more "**Title:**" over a list of its texts.
void AppendMarkdownNotes(PieceWriter& out, const CharacterView& view) {
    out.Put("\n### Notes (");
    AppendInt(out, static_cast<long long>(view.NoteCount()));
    out.Put(")\n\n");
    for (const NoteGroup& group : view.Groups(TextForm::readable)) {
        const std::string_view title = TrimMarkdownSpace(group.title);
        out.Put("- ");
        if (group.notes.size() == 1) {
            AppendNoteLine(out, title, TrimMarkdownSpace(group.notes[0].text));
            continue;
        }
        // A group of more: its title as the item, its texts as a list inside it.
        AppendNoteLine(out, title, {});
        for (const Note& note : group.notes) {
            out.Put("  - ");
            AppendNoteLine(out, {}, TrimMarkdownSpace(note.text));
        }
    }
}

// The details of `view`, where it has any: "### Details", then "**Title:** text" an item each.
void AppendMarkdownDetails(std::string& out, const CharacterView& view) {
    const std::span<const Detail> details = view.Details(TextForm::readable);
    if (details.empty()) return;
    out += "\n### Details\n\n";
    PieceWriter writer(out);
    for (const Detail& detail : details) {
        writer.Put("- ");
        AppendNoteLine(writer, TrimMarkdownSpace(detail.title), TrimMarkdownSpace(detail.text));
    }
}

class Markdown final : public Format {
public:
    void Begin(const RunInfo& run, std::string&) override { rules_ = run.rules; }

    void Character(const CharacterView& view, std::string& block) override {
        PieceWriter out(block);
        if (!first_) out.Put('\n');
        first_ = false;
        AppendHeading(out, view);
        const KindTables& tables = TablesOf(view);
        for (const Table& table : tables.tables) {
            if (table.fields.empty()) continue;
            out.Put(table.head);
            AppendValueRow(out, view, table.fields);
        }
        if (!view.labels().all_fields) AppendStatBonuses(out, view);
        if (const BonusInputs inputs = InputsOf(view); inputs.shown()) {
            std::string& direct = out.Flush();
            direct += "\nBonus inputs: ";
            AppendInputs(direct, inputs);
            direct += '\n';
        }
        AppendMarkdownNotes(out, view);
        AppendMarkdownDetails(out.Flush(), view);
    }

private:
    // A number table of one group: the fields that the kind shows and the lines above them.
    struct Table {
        std::vector<const FieldSpec*> fields;
        std::string head;
    };
    // A kind's tables with the labels they were made from, made at its first character.
    struct KindTables {
        const Labels* labels = nullptr;
        std::array<Table, std::size(kTableGroups)> tables;
    };

    const KindTables& TablesOf(const CharacterView& view) {
        KindTables& kind = kinds_[static_cast<std::size_t>(view.kind())];
        if (kind.labels == &view.labels()) return kind;
        kind.labels = &view.labels();
        for (std::size_t i = 0; i < std::size(kTableGroups); ++i) {
            Table& table = kind.tables[i];
            table.fields.clear();
            // The bonuses are a stat block of their own unless every field is shown; no field
            // of the other groups depends on the class.
            const FieldGroup group = kTableGroups[i];
            const bool bonus = group == FieldGroup::bonuses || group == FieldGroup::extra_bonuses;
            if (bonus && !view.labels().all_fields) continue;
            for (const FieldSpec* field : KindFields(view.kind(), group)) {
                if (ShowsField(view.labels(), view.kind(), {}, *field))
                    table.fields.push_back(field);
            }
            table.head = TableHead(view.labels(), group, table.fields);
        }
        return kind;
    }

    // "## Name, Title (seed 7, #3)", and the rules in use on a line of their own under it:
    // "rules mine.toml 1a2b3c4d5e6f".
    void AppendHeading(PieceWriter& out, const CharacterView& view) {
        seed_.assign(" (");
        AppendSeedLabel(seed_, view.id());
        const MarkdownPiece pieces[] = {{TrimMarkdownSpace(view.Name(TextForm::readable))},
                                        {", ", true},
                                        {TrimMarkdownSpace(view.Title(TextForm::readable))},
                                        {seed_, true},
                                        {")", true}};
        out.Put("## ");
        AppendMarkdownLine(out, pieces, MarkdownPlace::inline_text);
        out.Put('\n');
        if (rules_.empty()) return;
        rules_label_.clear();
        AppendRulesLine(rules_label_, rules_);
        out.Put('\n');
        AppendMarkdownText(out, rules_label_, MarkdownPlace::block_start);
        out.Put('\n');
    }

    // "**Bonuses:** Sinew strike +2 · Speed dodge +1": the bonuses that are not 0, or "none".
    void AppendStatBonuses(PieceWriter& out, const CharacterView& view) {
        const MarkdownPiece heading[] = {
            {"**", true}, {TrimMarkdownSpace(view.labels().bonuses)}, {":**", true}};
        out.Put('\n');
        AppendMarkdownLine(out, heading, MarkdownPlace::block_start);
        out.Put(' ');
        const std::span<const FieldSpec* const> named = view.NamedBonuses();
        if (named.empty()) out.Put(kNoBonuses);
        for (std::size_t i = 0; i < named.size(); ++i) {
            if (i > 0) out.Put(kStatSeparator);
            out.Put(BonusLabel(view.labels(), *named[i]));
            out.Put(' ');
            AppendSigned(out, view.Value(*named[i]));  // digits and a sign: literal inline
        }
        out.Put('\n');
    }

    // A bonus's label as its stat block shows it, made once a run.
    std::string_view BonusLabel(const Labels& labels, const FieldSpec& field) {
        if (bonus_labels_of_ != &labels) {
            bonus_labels_of_ = &labels;
            for (std::string& label : bonus_labels_)
                label.clear();
        }
        std::string& label = bonus_labels_[field.id];
        if (label.empty()) {
            label += ' ';  // made: an empty label stays apart from one not made yet
            AppendMarkdownText(label, TrimMarkdownSpace(labels.field[field.id]),
                               MarkdownPlace::inline_text);
        }
        return std::string_view(label).substr(1);
    }

    bool first_ = true;
    std::string_view rules_;
    std::string seed_;
    std::string rules_label_;
    std::array<KindTables, 3> kinds_;
    const Labels* bonus_labels_of_ = nullptr;
    std::array<std::string, kFieldCount> bonus_labels_;
};

}  // namespace

std::unique_ptr<Format> MakeMarkdown() {
    return std::make_unique<Markdown>();
}

}  // namespace host
