// What each kind of character shows: the record's numbers as the host labels them, which
// generator writes which of them, and the seven monster class titles. Plain constant tables;
// any thread may read them.
#pragma once

#include <varnsgen/record.h>

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "host/character.h"

namespace host {

// Where a number sits on a sheet or a card.
enum class FieldGroup { attributes, body, pools, bonuses, extra_bonuses, inputs };

// One signed 32-bit number of the record.
struct FieldSpec {
    const char* label;   // "Attribute 1", "Speed", "PPE", "Bonus 1"
    const char* column;  // CSV column and stable key: "attribute_1", "speed", "ppe", "bonus_1"
    FieldGroup group;
    std::size_t offset;  // byte offset in Record
    unsigned kinds;      // KindBit() of every kind whose call writes it with a value that varies
};

constexpr unsigned KindBit(Kind kind) {
    return 1u << static_cast<unsigned>(kind);
}

// Every number of the record from `attributes` to `bonus_input_b`, in record order.
constexpr std::size_t kFieldCount = 33;
std::span<const FieldSpec, kFieldCount> AllFields();

// The fields of `groups` that a character of `kind` has written by its call (KindWrites), in
// record order.
std::vector<const FieldSpec*> KindFields(Kind kind, std::initializer_list<FieldGroup> groups);

// True when a character of `kind` has `field` written by its call (the generator or the rules
// library's AttributeBonuses): the fields a sheet shows. structure_points is written as 0 by two
// kinds and shown by none; the two host inputs are the host's own and belong to no kind.
bool KindWrites(Kind kind, const FieldSpec& field);

// The field's value in `record`.
int FieldValue(const Record& record, const FieldSpec& field);

// The seven class titles of the monster generator, in the order of its class table.
std::span<const std::string_view> MonsterClassTitles();

}  // namespace host
