// What a run shows beside the record's own bytes: the labels a person reads for each field of
// the record, and the names table that gives each character its name (host/view/names.h).
// DefaultLabels() names the numbers as the stand-in Common computes them; NeutralLabels() says
// nothing of what the bonus blocks hold, for a Common that is not ours (the real host's). A
// rules file's [labels] and [names] may give others (the rules loader makes such a table, with
// texts already made readable, and keeps it alive for the run). Constant once made; any thread.
#pragma once

#include <array>
#include <span>
#include <string_view>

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

struct Labels {
    std::array<std::string_view, kFieldCount> field;    // by FieldSpec::id
    std::string_view notes = "Notes";                   // the note count's row in a summary
    std::string_view bonuses = kBonusesLabel.built_in;  // the two bonus blocks
    std::string_view extra_bonuses = kExtraBonusesLabel.built_in;
    // A rules file gave labels: the sheet and the cards show a note without text as a heading
    // to fill in.
    bool given = false;
    const NameTable* names = &BuiltInNames();
    // The detail tables characters roll (host/view/details.h); null: none (--no-details).
    // DefaultLabels() and NeutralLabels() take the built-in ones.
    const DetailTables* details = nullptr;
    std::span<const RankedTitle> ranked = BuiltInRankedTitles();
    // A rules file's own texts for the generators' fixed texts, by FixedTexts() position: ""
    // keeps the generator's. Valid UTF-8 without control characters (the view puts each in
    // the form a format asks for). `texts_given` when any is not "".
    std::array<std::string_view, kFixedTextCount> texts{};
    bool texts_given = false;
};

// The stand-in Common's labels: the catalog's, with the bonuses named by what the stand-in
// computes ("Attribute 1 bonus + a", ..., "Attribute 1 bonus", ...).
const Labels& DefaultLabels();

// Labels that name the bonuses by their place alone: "Bonus 1", ..., "Extra bonus 9".
const Labels& NeutralLabels();

// Where `labels` holds the label of `key` (a LabelKeys() key): a field's label or a bonus block's
// heading. Null for another key.
std::string_view* LabelSlot(Labels& labels, std::string_view key);
const std::string_view* LabelSlot(const Labels& labels, std::string_view key);

// The heading of `group`'s numbers: its fixed one, or for a bonus block its label.
std::string_view GroupHeading(const Labels& labels, FieldGroup group);

// Whether `labels` names `field` otherwise than NeutralLabels() does: a sheet then explains
// the field's cell in a legend.
bool NamesField(const Labels& labels, const FieldSpec& field);

}  // namespace host
