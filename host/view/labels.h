// What a run shows beside the record's own bytes: the labels a person reads for each field of
// the record, what each means, which cells a character shows, and the names table that gives
// each character its name (host/view/names.h). The rules library names its numbers through its
// labels export (common/number_labels.h): LabelsFrom makes the run's labels from it;
// NeutralLabels() says nothing of what the bonus blocks hold, for a Common without it (the real
// host's). A rules file's [labels] and [names] may give others (the rules loader makes such a
// table, with texts already made readable, and keeps it alive for the run). Constant once made;
// any thread.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/number_labels.h"
#include "host/catalog/fields.h"
#include "host/catalog/fixed_texts.h"
#include "host/view/details.h"
#include "host/view/names.h"

namespace host {

// Notes that the formats a person reads show in an order of their own: spells by level and
// psionic powers by kind, each ascending. A note is known by its title.
enum class NoteKind { other, spell, psionic };

struct RankedTitle {
    std::string_view title;
    NoteKind kind;
    int rank;  // the spell level, or the psionic category
};

// The built-in tables' spell and psionic titles.
std::span<const RankedTitle> BuiltInRankedTitles();

// The label keys' count: every field, then the two bonus blocks (LabelKeys() order).
inline constexpr std::size_t kLabelCount = kFieldCount + 2;

struct Labels {
    std::array<std::string_view, kFieldCount> field;    // by FieldSpec::id
    std::string_view notes = "Notes";                   // the note count's row in a summary
    std::string_view bonuses = kBonusesLabel.built_in;  // the two bonus blocks
    std::string_view extra_bonuses = kExtraBonusesLabel.built_in;
    // A rules file gave labels: the sheet and the cards show a note without text as a heading
    // to fill in.
    bool given = false;
    // The names table of each kind, by Kind.
    std::array<const NameTable*, kKinds.size()> names = {
        &BuiltInNames(Kind::human), &BuiltInNames(Kind::predator), &BuiltInNames(Kind::monster)};
    // The detail tables characters roll (host/view/details.h); null: none (--no-details).
    // DefaultLabels() and NeutralLabels() take the built-in ones.
    const DetailTables* details = nullptr;
    std::span<const RankedTitle> ranked = BuiltInRankedTitles();
    // A rules file's own texts for the generators' fixed texts, by FixedTexts() position: ""
    // keeps the generator's. Valid UTF-8 without control characters (the view puts each in
    // the form a format asks for). `texts_given` when any is not "".
    std::array<std::string_view, kFixedTextCount> texts{};
    bool texts_given = false;
    // A rules file's own words for the host's (kHostWords: kind titles, headings, note titles),
    // "" keeping the host's; valid UTF-8 without control characters.
    std::array<std::string_view, kHostWordCount> words{};
    bool words_given = false;
    // A rules file's rows shown in other words than the record keeps: a note of `title` and
    // `text` shows `shown`. Valid UTF-8 without control characters, as the texts.
    struct ShownRow {
        std::string_view title;
        std::string_view text;
        std::string_view shown;
    };
    std::span<const ShownRow> shown_rows;
    // By LabelKeys() position: what each label is made from, in the brace grammar
    // (host/view/braces.h: "{attribute_1} strike"; "" where the label stands as it is), and the
    // line that explains it, in the same grammar ("" for none). ResolvePatterns makes the labels
    // and the descriptions from them.
    std::array<std::string_view, kLabelCount> pattern{};
    std::array<std::string_view, kLabelCount> description_pattern{};
    std::array<std::string_view, kLabelCount> description{};
    // By FieldSpec::id: the KindBit()s of the kinds whose rules library call writes the field.
    // Beside what the generators write (FieldSpec::generator), the cells a sheet shows.
    std::array<unsigned, kFieldCount> library_writes{};
    // Every field that the kind's call writes, as grids, whatever its value: --all-fields.
    bool all_fields = false;
    // The sheet ends with what each label shown means: --glossary.
    bool glossary = false;
    // The texts made for these labels, which the views above may view; shared by copies.
    std::shared_ptr<std::deque<std::string>> store;
};

// The labels of the rules library whose labels export gave `common`: its labels (their
// patterns made), descriptions and cells, over NeutralLabels(). The texts are copied: the
// labels outlive the library.
Labels LabelsFrom(const CommonLabels& common);

// Makes every label that has a pattern from the labels it names, one after the other as they
// name each other; a name that is no label key, or one that names itself again, and any other
// brace text stay literal. `faults` (may be null) receives "KEY: WHY" for each label whose
// pattern has brace text kept literal.
void ResolvePatterns(Labels& labels, std::vector<std::string>* faults = nullptr);

// The label key at LabelKeys() position `i`, and the position of `key` (kLabelCount: none).
std::string_view LabelKeyAt(std::size_t i);
std::size_t LabelIndex(std::string_view key);

// Labels that name the bonuses by their place alone: "Bonus 1", ..., "Extra bonus 9"; every cell
// that the catalog's kinds column gives a kind is shown.
const Labels& NeutralLabels();

// Whether a character of `kind` whose class is `class_name` shows `field` among its numbers:
// always with `labels.all_fields`, else where its generator or its rules library writes it.
bool ShowsField(const Labels& labels, Kind kind, std::string_view class_name,
                const FieldSpec& field);

// Where `labels` holds the label of `key` (a LabelKeys() key): a field's label or a bonus block's
// heading. Null for another key.
std::string_view* LabelSlot(Labels& labels, std::string_view key);
const std::string_view* LabelSlot(const Labels& labels, std::string_view key);

// `word` of `kind` as the labels show it: a rules file's own word for it, else itself.
std::string_view ShownWord(const Labels& labels, std::string_view word, WordKind kind);

// The heading of `group`'s numbers: its fixed one (or a rules file's word for it), or for a
// bonus block its label.
std::string_view GroupHeading(const Labels& labels, FieldGroup group);

// Whether `labels` names `field` otherwise than NeutralLabels() does: a sheet then explains
// the field's cell in a legend.
bool NamesField(const Labels& labels, const FieldSpec& field);

}  // namespace host
