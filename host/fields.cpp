/*
 * Holds the constant table that ties each number of a Record to its label, column, group, byte
 * offset and the kinds that write it. The other functions are lookups on it: KindFields filters it
 * by KindWrites and group, and FieldValue uses an entry's offset to read the number out of a
 * record. Table order is the order callers see, so moving a row moves its CSV column too.
 */
#include "host/fields.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace host {
namespace {

// One bit per kind, so a row can name several kinds in one mask; a mask of 0 matches none.
constexpr unsigned kHuman = KindBit(Kind::human);
constexpr unsigned kPredator = KindBit(Kind::predator);
constexpr unsigned kMonster = KindBit(Kind::monster);
constexpr unsigned kAll = kHuman | kPredator | kMonster;

// offsetof also takes an array element here, so attributes[3] gets its own entry and offset. The
// member must be as wide as an int, because FieldValue copies that many bytes.
#define VARNS_FIELD(label, column, group, member, kinds)                  \
    FieldSpec {                                                           \
        label, column, FieldGroup::group, offsetof(Record, member), kinds \
    }

// Which kind writes what follows from the generators' steps; every kind ends with
// AttributeBonuses, which receives the attribute and both bonus blocks.
constexpr std::array kFields = {
    VARNS_FIELD("Attribute 1", "attribute_1", attributes, attributes[0], kAll),
    VARNS_FIELD("Attribute 2", "attribute_2", attributes, attributes[1], kAll),
    VARNS_FIELD("Attribute 3", "attribute_3", attributes, attributes[2], kAll),
    VARNS_FIELD("Attribute 4", "attribute_4", attributes, attributes[3], kAll),
    VARNS_FIELD("Attribute 5", "attribute_5", attributes, attributes[4], kAll),
    VARNS_FIELD("Attribute 6", "attribute_6", attributes, attributes[5], kAll),
    VARNS_FIELD("Attribute 7", "attribute_7", attributes, attributes[6], kAll),
    VARNS_FIELD("Speed", "speed", attributes, attributes[7], kAll),
    VARNS_FIELD("Creature score", "creature_score", body, creature_score, kPredator | kMonster),
    VARNS_FIELD("PPE", "ppe", pools, ppe, kAll),
    VARNS_FIELD("Psionic points", "psionic_points", pools, psionic_points, kAll),
    VARNS_FIELD("Vitality", "vitality", pools, vitality, kHuman),
    VARNS_FIELD("Structure points", "structure_points", pools, structure_points, 0),
    VARNS_FIELD("MDC", "mdc", pools, mdc, kPredator | kMonster),
    VARNS_FIELD("Size", "size", body, size, kAll),
    VARNS_FIELD("Attacks", "attacks", body, attacks, kPredator | kMonster),
    VARNS_FIELD("Bonus 1", "bonus_1", bonuses, bonuses[0], kAll),
    VARNS_FIELD("Bonus 2", "bonus_2", bonuses, bonuses[1], kAll),
    VARNS_FIELD("Bonus 3", "bonus_3", bonuses, bonuses[2], kAll),
    VARNS_FIELD("Bonus 4", "bonus_4", bonuses, bonuses[3], kAll),
    VARNS_FIELD("Bonus 5", "bonus_5", bonuses, bonuses[4], kAll),
    VARNS_FIELD("Psionic threshold", "psionic_threshold", body, psionic_threshold,
                kHuman | kMonster),
    VARNS_FIELD("Extra bonus 1", "extra_bonus_1", extra_bonuses, extra_bonuses[0], kAll),
    VARNS_FIELD("Extra bonus 2", "extra_bonus_2", extra_bonuses, extra_bonuses[1], kAll),
    VARNS_FIELD("Extra bonus 3", "extra_bonus_3", extra_bonuses, extra_bonuses[2], kAll),
    VARNS_FIELD("Extra bonus 4", "extra_bonus_4", extra_bonuses, extra_bonuses[3], kAll),
    VARNS_FIELD("Extra bonus 5", "extra_bonus_5", extra_bonuses, extra_bonuses[4], kAll),
    VARNS_FIELD("Extra bonus 6", "extra_bonus_6", extra_bonuses, extra_bonuses[5], kAll),
    VARNS_FIELD("Extra bonus 7", "extra_bonus_7", extra_bonuses, extra_bonuses[6], kAll),
    VARNS_FIELD("Extra bonus 8", "extra_bonus_8", extra_bonuses, extra_bonuses[7], kAll),
    VARNS_FIELD("Extra bonus 9", "extra_bonus_9", extra_bonuses, extra_bonuses[8], kAll),
    VARNS_FIELD("Bonus input a", "bonus_input_a", inputs, bonus_input_a, 0),
    VARNS_FIELD("Bonus input b", "bonus_input_b", inputs, bonus_input_b, 0),
};

#undef VARNS_FIELD
// The array's size is deduced from its rows, so adding or removing one fails to compile until
// kFieldCount in the header changes with it.
static_assert(kFields.size() == kFieldCount);

constexpr std::array<std::string_view, 7> kClassTitles = {
    "Demonic TW-Cyborg",
    "Monstrous Ley-Line Walker",
    "Supernatural Master Psionicist",
    "Intelligent Demon Mystic",
    "Monstrous Intelligent Psionic Mage",
    "Intelligent Monstrous Predator",
    "Monstrous Master Sorcerer",
};

}  // namespace

// The span points at static storage, so it and pointers to its entries stay valid for the whole
// run.
std::span<const FieldSpec, kFieldCount> AllFields() {
    return kFields;
}

// Walks the table, not `groups`, so the order or repetition of groups changes nothing. For a
// human, {body, pools} gives ppe, psionic_points, vitality, size, psionic_threshold:
// structure_points has mask 0, and mdc, creature_score and attacks lack the human bit.
std::vector<const FieldSpec*> KindFields(Kind kind, std::initializer_list<FieldGroup> groups) {
    std::vector<const FieldSpec*> fields;
    for (const FieldSpec& field : kFields) {
        if (KindWrites(kind, field) &&
            std::find(groups.begin(), groups.end(), field.group) != groups.end()) {
            fields.push_back(&field);
        }
    }
    return fields;
}

// For example, psionic_threshold carries the human and monster bits, so the AND with the predator
// bit is 0 and the answer is false.
bool KindWrites(Kind kind, const FieldSpec& field) {
    return (field.kinds & KindBit(kind)) != 0;
}

int FieldValue(const Record& record, const FieldSpec& field) {
    int value;
    // The offset counts bytes, hence the char pointer; memcpy reads the int without needing a
    // typed pointer into the record.
    std::memcpy(&value, reinterpret_cast<const char*>(&record) + field.offset, sizeof value);
    return value;
}

std::span<const std::string_view> MonsterClassTitles() {
    return kClassTitles;
}

}  // namespace host
