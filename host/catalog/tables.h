// The stand-in Common's tables by the names a rules file gives them in [tables.NAME], in the
// stand-in's table order (vocabulary/tables.h). Constants and a pure function; any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>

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

// The names as a message lists them, a numbered run once: "damage, abilities, ...,
// bionic_accessories_0 to 4, spells_1 to 4, psionics_0 to 3".
std::string TableList();

}  // namespace host
