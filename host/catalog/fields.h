// What each kind of character shows: the record's numbers with their stable keys and built-in
// labels, where a sheet groups them, and which generator writes which of them; and the label
// keys a rules file's [labels] takes. A constant table; any thread. The labels a run shows are
// host/view/labels.h, the built-in ones unless a rules file renames them.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "host/catalog/kinds.h"
#include "vocabulary/kinds.h"

namespace host {

// Where a number sits on a sheet or a card (vocabulary/kinds.h).
using vocabulary::FieldGroup;

// The fixed heading of a group's numbers on a card: "Attributes", "Body", "Pools". Empty for the
// two bonus blocks, whose headings are labels (kBonusesLabel, kExtraBonusesLabel), and for the
// inputs, which a card shows on a line of their own.
constexpr std::string_view FixedGroupHeading(FieldGroup group) {
    switch (group) {
        case FieldGroup::attributes:
            return "Attributes";
        case FieldGroup::body:
            return "Body";
        case FieldGroup::pools:
            return "Pools";
        default:
            return {};
    }
}

// One signed 32-bit number of the record.
struct FieldSpec {
    std::size_t id;      // position in AllFields(), and in a Labels table
    const char* column;  // CSV column and stable key: "attribute_1", "speed", "ppe", "bonus_1"
    const char* label;   // the built-in label: "Attribute 1", "Speed", "PPE", "Bonus 1"
    FieldGroup group;
    std::size_t offset;  // byte offset in the record
    unsigned kinds;      // KindBit() of every kind whose call writes it with a value that varies
    // KindBit() of every kind whose generator itself writes it (not its rules library's
    // AttributeBonuses), and kPredatorClassBit for bonus_1 and bonus_2, the predator's steps,
    // which a monster takes only in that class (GeneratorWrites).
    unsigned generator;
};

using vocabulary::KindBit;

// FieldSpec::generator's bit beside the kinds': the monster class that runs the predator's steps
// (vocabulary::kPredatorTitle).
using vocabulary::kPredatorClassBit;

// Every number of the record from `attributes` to `bonus_input_b`, in record order
// (vocabulary::kFieldRuns, one field for each number of a run).
using vocabulary::kFieldCount;
std::span<const FieldSpec, kFieldCount> AllFields();

// True when a character of `kind` has `field` written by its call (the generator or the rules
// library's AttributeBonuses): the fields a sheet shows. structure_points is written as 0 by two
// kinds and shown by none; the two host inputs are the host's own and belong to no kind.
constexpr bool KindWrites(Kind kind, const FieldSpec& field) {
    return (field.kinds & KindBit(kind)) != 0;
}

// True when the generator of a character of `kind` whose class is `class_name` writes `field`
// itself; a monster writes the predator's fields only in the class that runs the predator's
// steps.
bool GeneratorWrites(Kind kind, std::string_view class_name, const FieldSpec& field);

// The fields of `group` that `kind` writes, in record order.
std::span<const FieldSpec* const> KindFields(Kind kind, FieldGroup group);

// Every field that `kind` writes, in record order.
std::span<const FieldSpec* const> KindFields(Kind kind);

// The field whose key (FieldSpec::column) is `key`, or null when no field has it.
const FieldSpec* FindField(std::string_view key);

// A label the host shows, by its key in a rules file's [labels].
struct LabelKey {
    const char* key;       // "attribute_1", "bonuses"
    const char* built_in;  // "Attribute 1", "Bonuses"
};

// The headings of the sheet's two bonus blocks, which a rules file may rename as it does a field.
inline constexpr LabelKey kBonusesLabel{"bonuses", "Bonuses"};
inline constexpr LabelKey kExtraBonusesLabel{"extra_bonuses", "Extra bonuses"};

// The label keys: every field's key, in record order, then the two bonus blocks.
std::span<const LabelKey> LabelKeys();

}  // namespace host
