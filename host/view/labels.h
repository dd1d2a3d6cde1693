// The labels a person reads for each field of the record. The view hands them to the formats;
// DefaultLabels() gives today's names, and a rules file's [labels] may give others (the rules
// loader makes such a table, with texts already made readable, and keeps it alive for the run).
// Constant once made; any thread.
#pragma once

#include <array>
#include <string_view>

#include "host/catalog/fields.h"
#include "host/catalog/fixed_texts.h"

namespace host {

struct Labels {
    std::array<std::string_view, kFieldCount> field;    // by FieldSpec::id
    std::string_view notes = "Notes";                   // the note count's row in a summary
    std::string_view bonuses = kBonusesLabel.built_in;  // the sheet's two bonus blocks
    std::string_view extra_bonuses = kExtraBonusesLabel.built_in;
    // A rules file gave labels: the sheet labels every number, bonuses included, and shows a
    // note without text as a heading to fill in.
    bool given = false;
    // A rules file's own texts for the generators' fixed texts, by FixedTexts() position: ""
    // keeps the generator's. Valid UTF-8 without control characters (the view puts each in
    // the form a format asks for). `texts_given` when any is not "".
    std::array<std::string_view, kFixedTextCount> texts{};
    bool texts_given = false;
};

// The catalog's built-in labels: "Attribute 1" ... "Attribute 7", "Speed", ..., "Bonus input b".
const Labels& DefaultLabels();

}  // namespace host
