// The three kinds of character, and what each kind's call writes: the record's numbers from
// `attributes` to `bonus_input_b` as runs, each with its key, built-in label, the group a sheet
// shows it in and the kinds whose call writes it. varns-roll's catalog (host/catalog/kinds.h,
// fields.h) and the tests read them. Constant; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace vocabulary {

enum class Kind { human, predator, monster };

struct KindRow {
    Kind kind;
    std::string_view name;   // what the command line and serve's query take, and outputs show
    std::string_view title;  // shown when the generator leaves the class name empty
    std::string_view about;  // a few words for --help: "a simple human"
};

// In Kind order.
inline constexpr std::array<KindRow, 3> kKindRows = {{
    {Kind::human, "human", "Simple Human", "a simple human"},
    {Kind::predator, "predator", "Random Predator", "a random predator"},
    {Kind::monster, "monster", "Intelligent Monster", "a random intelligent monster"},
}};
static_assert([] {
    for (std::size_t i = 0; i < kKindRows.size(); ++i)
        if (static_cast<std::size_t>(kKindRows[i].kind) != i) return false;
    return true;
}());

constexpr unsigned KindBit(Kind kind) {
    return 1u << static_cast<unsigned>(kind);
}

// Where a number sits on a sheet or a card.
enum class FieldGroup { attributes, body, pools, bonuses, extra_bonuses, inputs };

// FieldRun::generator's bit beside the kinds': the monster class that runs the predator's steps
// (vocabulary::kPredatorTitle).
inline constexpr unsigned kPredatorClassBit = 1u << kKindRows.size();

// A run of the record's numbers: a key and a built-in label (a run of more than one numbers its
// fields from `from`: "attribute_1", "Attribute 1"), the group, the kinds whose call writes them
// and those whose generator does.
struct FieldRun {
    const char* key;
    const char* label;
    std::size_t count;
    FieldGroup group;
    unsigned kinds;
    unsigned generator;
    std::size_t from = 1;
};

namespace kinds_detail {
inline constexpr unsigned kHuman = KindBit(Kind::human);
inline constexpr unsigned kPredator = KindBit(Kind::predator);
inline constexpr unsigned kMonster = KindBit(Kind::monster);
inline constexpr unsigned kCreature = kPredator | kMonster;
inline constexpr unsigned kAll = kHuman | kPredator | kMonster;
}  // namespace kinds_detail

// The record's numbers stand one after the other from `attributes` to `bonus_input_b`; these runs
// give them in that order. Which kind writes what follows from the generators' steps; every kind
// ends with AttributeBonuses, which receives the attribute and both bonus blocks and which the
// rules library's labels export says it writes. structure_points is written as 0 by two kinds
// and shown by none; the two host inputs are the host's own and belong to no kind.
inline constexpr FieldRun kFieldRuns[] = {
    {"attribute", "Attribute", 7, FieldGroup::attributes, kinds_detail::kAll, kinds_detail::kAll},
    {"speed", "Speed", 1, FieldGroup::attributes, kinds_detail::kAll, kinds_detail::kAll},
    {"creature_score", "Creature score", 1, FieldGroup::body, kinds_detail::kCreature,
     kinds_detail::kCreature},
    {"ppe", "PPE", 1, FieldGroup::pools, kinds_detail::kAll, kinds_detail::kAll},
    {"psionic_points", "Psionic points", 1, FieldGroup::pools, kinds_detail::kAll,
     kinds_detail::kAll},
    {"vitality", "Vitality", 1, FieldGroup::pools, kinds_detail::kHuman, kinds_detail::kHuman},
    {"structure_points", "Structure points", 1, FieldGroup::pools, 0, 0},
    {"mdc", "MDC", 1, FieldGroup::pools, kinds_detail::kCreature, kinds_detail::kCreature},
    {"size", "Size", 1, FieldGroup::body, kinds_detail::kAll, kinds_detail::kAll},
    {"attacks", "Attacks", 1, FieldGroup::body, kinds_detail::kCreature, kinds_detail::kCreature},
    {"bonus", "Bonus", 2, FieldGroup::bonuses, kinds_detail::kAll,
     kinds_detail::kPredator | kPredatorClassBit},
    {"bonus", "Bonus", 3, FieldGroup::bonuses, kinds_detail::kAll, 0, 3},
    {"psionic_threshold", "Psionic threshold", 1, FieldGroup::body,
     kinds_detail::kHuman | kinds_detail::kMonster, kinds_detail::kHuman | kinds_detail::kMonster},
    {"extra_bonus", "Extra bonus", 9, FieldGroup::extra_bonuses, kinds_detail::kAll, 0},
    {"bonus_input_a", "Bonus input a", 1, FieldGroup::inputs, 0, 0},
    {"bonus_input_b", "Bonus input b", 1, FieldGroup::inputs, 0, 0},
};

// How many numbers the runs hold.
inline constexpr std::size_t kFieldCount = [] {
    std::size_t n = 0;
    for (const FieldRun& run : kFieldRuns)
        n += run.count;
    return n;
}();

}  // namespace vocabulary
