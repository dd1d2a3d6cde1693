/*
 * Sets out the record's numbers as a table at compile time, and on first use sorts pointers into
 * it by kind and by group. Each row takes its byte offset from Record itself, so the
 * static_asserts can hold ids, row positions and memory layout together: a member moved in the
 * record stops the build instead of shifting every later value. Both KindFields() overloads hand
 * out spans over one set of lists, which is not changed after it is made, so callers may keep the
 * spans for the run.
 */
#include "host/view/fields.h"

#include <varnsgen/record.h>

#include <array>
#include <vector>

namespace host {
namespace {

// Masks for the table's last column. A 0 there marks a number that the table lists for no kind.
constexpr unsigned kHuman = KindBit(Kind::human);
constexpr unsigned kPredator = KindBit(Kind::predator);
constexpr unsigned kMonster = KindBit(Kind::monster);
constexpr unsigned kAll = kHuman | kPredator | kMonster;

// `member` may be an array element: attributes[7] gives the offset of attributes plus seven ints.
// `group` must be the bare name of a FieldGroup enumerator.
#define VARNS_FIELD(id, column, group, member, kinds)                  \
    FieldSpec {                                                        \
        id, column, FieldGroup::group, offsetof(Record, member), kinds \
    }

// Which kind writes what follows from the generators' steps; every kind ends with
// AttributeBonuses, which receives the attribute and both bonus blocks.
constexpr std::array kFields = {
    VARNS_FIELD(0, "attribute_1", attributes, attributes[0], kAll),
    VARNS_FIELD(1, "attribute_2", attributes, attributes[1], kAll),
    VARNS_FIELD(2, "attribute_3", attributes, attributes[2], kAll),
    VARNS_FIELD(3, "attribute_4", attributes, attributes[3], kAll),
    VARNS_FIELD(4, "attribute_5", attributes, attributes[4], kAll),
    VARNS_FIELD(5, "attribute_6", attributes, attributes[5], kAll),
    VARNS_FIELD(6, "attribute_7", attributes, attributes[6], kAll),
    VARNS_FIELD(7, "speed", attributes, attributes[7], kAll),
    VARNS_FIELD(8, "creature_score", body, creature_score, kPredator | kMonster),
    VARNS_FIELD(9, "ppe", pools, ppe, kAll),
    VARNS_FIELD(10, "psionic_points", pools, psionic_points, kAll),
    VARNS_FIELD(11, "vitality", pools, vitality, kHuman),
    VARNS_FIELD(12, "structure_points", pools, structure_points, 0),
    VARNS_FIELD(13, "mdc", pools, mdc, kPredator | kMonster),
    VARNS_FIELD(14, "size", body, size, kAll),
    VARNS_FIELD(15, "attacks", body, attacks, kPredator | kMonster),
    VARNS_FIELD(16, "bonus_1", bonuses, bonuses[0], kAll),
    VARNS_FIELD(17, "bonus_2", bonuses, bonuses[1], kAll),
    VARNS_FIELD(18, "bonus_3", bonuses, bonuses[2], kAll),
    VARNS_FIELD(19, "bonus_4", bonuses, bonuses[3], kAll),
    VARNS_FIELD(20, "bonus_5", bonuses, bonuses[4], kAll),
    VARNS_FIELD(21, "psionic_threshold", body, psionic_threshold, kHuman | kMonster),
    VARNS_FIELD(22, "extra_bonus_1", extra_bonuses, extra_bonuses[0], kAll),
    VARNS_FIELD(23, "extra_bonus_2", extra_bonuses, extra_bonuses[1], kAll),
    VARNS_FIELD(24, "extra_bonus_3", extra_bonuses, extra_bonuses[2], kAll),
    VARNS_FIELD(25, "extra_bonus_4", extra_bonuses, extra_bonuses[3], kAll),
    VARNS_FIELD(26, "extra_bonus_5", extra_bonuses, extra_bonuses[4], kAll),
    VARNS_FIELD(27, "extra_bonus_6", extra_bonuses, extra_bonuses[5], kAll),
    VARNS_FIELD(28, "extra_bonus_7", extra_bonuses, extra_bonuses[6], kAll),
    VARNS_FIELD(29, "extra_bonus_8", extra_bonuses, extra_bonuses[7], kAll),
    VARNS_FIELD(30, "extra_bonus_9", extra_bonuses, extra_bonuses[8], kAll),
    VARNS_FIELD(31, "bonus_input_a", inputs, bonus_input_a, 0),
    VARNS_FIELD(32, "bonus_input_b", inputs, bonus_input_b, 0),
};

#undef VARNS_FIELD
// The array takes its size from its rows, so a row added or dropped without changing kFieldCount
// stops the build here.
static_assert(kFields.size() == kFieldCount);

// The numbers stand one after the other in the record, in the table's order (the view copies
// them in one piece), each at its id.
constexpr bool InRecordOrder() {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        // With a four-byte int, row 8 (creature_score) must start 32 bytes after attributes[0].
        // Padding or another member between two numbers breaks the run, and a row out of place
        // fails on its id.
        if (kFields[i].id != i || kFields[i].offset != kFields[0].offset + i * sizeof(int)) {
            return false;
        }
    }
    return true;
}
static_assert(InRecordOrder());

// Must stay above the value of each FieldGroup the table uses, since that value indexes `groups`
// without a check.
constexpr std::size_t kGroups = 6;

// The fields of each kind, whole and by group, made once.
struct KindTables {
    // Both hold pointers into kFields, which has static storage, in the table's order.
    std::vector<const FieldSpec*> all;
    std::array<std::vector<const FieldSpec*>, kGroups> groups;
};

const std::array<KindTables, 3>& Tables() {
    // The language runs this initialiser once, even when several threads make the first call
    // together.
    static const std::array<KindTables, 3> tables = [] {
        std::array<KindTables, 3> made;
        for (Kind kind : kKinds) {
            KindTables& t = made[static_cast<std::size_t>(kind)];
            for (const FieldSpec& field : kFields) {
                // A field enters both of the kind's lists or neither, so the groups together hold
                // exactly what `all` holds.
                if (!KindWrites(kind, field)) continue;
                t.all.push_back(&field);
                t.groups[static_cast<std::size_t>(field.group)].push_back(&field);
            }
        }
        return made;
    }();
    return tables;
}

}  // namespace

std::span<const FieldSpec, kFieldCount> AllFields() {
    return kFields;
}

// An empty span when the kind writes nothing in the group.
std::span<const FieldSpec* const> KindFields(Kind kind, FieldGroup group) {
    return Tables()[static_cast<std::size_t>(kind)].groups[static_cast<std::size_t>(group)];
}

std::span<const FieldSpec* const> KindFields(Kind kind) {
    return Tables()[static_cast<std::size_t>(kind)].all;
}

}  // namespace host
