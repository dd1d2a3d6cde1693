/*
 * Expands the runs of kFieldRuns into one FieldSpec for each int of the record and answers lookups
 * by kind, group, key and label from the result. Three function-local statics hold the tables,
 * each built on first use, and the lookups return views or pointers into them. The kind tables
 * point at the entries of the field table, so building them builds that one first. Position, id
 * and byte offset advance together, which is why the layout check above the table matters.
 */
#include "host/catalog/fields.h"

#include <fmt/format.h>
#include <varnsgen/record.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "vocabulary/monster_classes.h"

namespace host {
namespace {

using vocabulary::FieldRun;
using vocabulary::kFieldRuns;

// The runs cover the record's numbers from `attributes` to `bonus_input_b`, one int each.
static_assert(offsetof(Record, bonus_input_b) ==
              offsetof(Record, attributes) + (kFieldCount - 1) * sizeof(int));

// The table, with its keys and labels, made once.
struct Table {
    // The fields' column and label pointers lead into these strings, so the strings must outlive
    // the fields and keep their contents.
    std::array<std::string, kFieldCount> keys;
    std::array<std::string, kFieldCount> labels;
    std::array<FieldSpec, kFieldCount> fields;
};

const Table& FieldTable() {
    static const Table table = [] {
        Table t;
        std::size_t id = 0;
        for (const FieldRun& run : kFieldRuns) {
            // A single number that starts at 1 keeps its bare key; a longer run, or one that
            // starts later, gets its number appended. Key "bonus" from 3 with count 1 would give
            // "bonus_3".
            const bool numbered = run.count > 1 || run.from > 1;
            // k restarts at each run's first number while id runs on. The counts must therefore
            // add up to kFieldCount, as id indexes the arrays without a check.
            for (std::size_t k = run.from; k < run.from + run.count; ++k, ++id) {
                t.keys[id] = numbered ? fmt::format("{}_{}", run.key, k) : run.key;
                t.labels[id] = numbered ? fmt::format("{} {}", run.label, k) : run.label;
                t.fields[id] = {id,
                                t.keys[id].c_str(),
                                t.labels[id].c_str(),
                                run.group,
                                offsetof(Record, attributes) + id * sizeof(int),
                                run.kinds,
                                run.generator};
            }
        }
        return t;
    }();
    return table;
}

// FieldGroup's count: inputs is its last group.
constexpr std::size_t kGroups = static_cast<std::size_t>(FieldGroup::inputs) + 1;

// The fields of each kind, whole and by group, made once.
struct KindTables {
    std::vector<const FieldSpec*> all;
    std::array<std::vector<const FieldSpec*>, kGroups> groups;
};

const std::array<KindTables, kKinds.size()>& Tables() {
    static const std::array<KindTables, kKinds.size()> tables = [] {
        std::array<KindTables, kKinds.size()> made;
        for (Kind kind : kKinds) {
            KindTables& t = made[static_cast<std::size_t>(kind)];
            for (const FieldSpec& field : FieldTable().fields) {
                // A field that several kinds write enters the lists of each of them; walking the
                // table in order keeps record order.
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
    return FieldTable().fields;
}

bool GeneratorWrites(Kind kind, std::string_view class_name, const FieldSpec& field) {
    // The kind's own bit settles it whatever the class; class_name counts just for a monster and
    // must equal the title byte for byte.
    if ((field.generator & KindBit(kind)) != 0) return true;
    return kind == Kind::monster && (field.generator & kPredatorClassBit) != 0 &&
           class_name == vocabulary::kPredatorTitle;
}

std::span<const FieldSpec* const> KindFields(Kind kind, FieldGroup group) {
    return Tables()[static_cast<std::size_t>(kind)].groups[static_cast<std::size_t>(group)];
}

std::span<const FieldSpec* const> KindFields(Kind kind) {
    return Tables()[static_cast<std::size_t>(kind)].all;
}

const FieldSpec* FindField(std::string_view key) {
    for (const FieldSpec& field : AllFields()) {
        if (key == field.column) return &field;
    }
    return nullptr;
}

std::span<const LabelKey> LabelKeys() {
    static const std::array<LabelKey, kFieldCount + 2> keys = [] {
        std::array<LabelKey, kFieldCount + 2> made;
        for (const FieldSpec& field : AllFields())
            made[field.id] = {field.column, field.label};
        made[kFieldCount] = kBonusesLabel;
        made[kFieldCount + 1] = kExtraBonusesLabel;
        return made;
    }();
    return keys;
}

}  // namespace host
