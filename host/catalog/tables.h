// The stand-in Common's tables by the names a rules file gives them in [tables.NAME], in the
// stand-in's table order (vocabulary/tables.h). Constants and a pure function; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vocabulary/tables.h"

namespace host {

// The titles of the spells of each level (1 to 4) and of the psionic powers of each category
// (psionic_cat 0 to 3) in the built-in tables: the formats a person reads show spells by level
// and powers by kind, and know them by these titles.
inline constexpr std::array<std::string_view, 4> kSpellTitles = {"Spell Level 1", "Spell Level 2",
                                                                 "Spell Level 3", "Spell Level 4"};
inline constexpr std::array<std::string_view, 4> kPsionicTitles = {
    "Psionic Mind", "Psionic Body", "Psionic Mending", "Psionic Master"};

// The 21 table names, in the stand-in's table order.
constexpr std::span<const std::string_view> TableNames() {
    return vocabulary::kTableNames;
}

// Whether every draw from table `id` (a TableNames() position) is one row by its chance alone,
// never one of a pair or a set drawn again until its rows differ: food, orientation and
// weakness. Their rows come up as their weights say, so a summary shows each one's share.
constexpr bool DrawnAlone(std::size_t id) {
    return id == vocabulary::TableOf("food") || id == vocabulary::TableOf("orientation") ||
           id == vocabulary::TableOf("weakness");
}

// One of the rules library's tables as a run's Common deals it: each row's text as a person
// reads it and its weight against the others' (1 each where it deals by the no-repeat rule,
// whose rows come up equally often in the long run).
struct DealtTable {
    std::vector<std::string_view> texts;
    std::vector<std::uint32_t> weights;
};

// The names as a message lists them, a numbered run once: "damage, abilities, ...,
// bionic_accessories_0 to 4, spells_1 to 4, psionics_0 to 3".
std::string TableList();

}  // namespace host
