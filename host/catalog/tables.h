// The stand-in Common's tables by the names a rules file gives them in [tables.NAME], in the
// stand-in's table order (common/tables.cpp keys its tables by the same names; a rules test
// holds the two lists together). Constants and a pure function; any thread.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace host {

inline constexpr std::array<std::string_view, 21> kTableNames = {
    "damage",
    "abilities",
    "magic",
    "food",
    "orientation",
    "weakness",
    "bionic_limbs",
    "cybernetics",
    "bionic_accessories_0",
    "bionic_accessories_1",
    "bionic_accessories_2",
    "bionic_accessories_3",
    "bionic_accessories_4",
    "spells_1",
    "spells_2",
    "spells_3",
    "spells_4",
    "psionics_0",
    "psionics_1",
    "psionics_2",
    "psionics_3",
};

// The titles of the spells of each level (1 to 4) and of the psionic powers of each category
// (psionic_cat 0 to 3) in the built-in tables: the formats a person reads show spells by level
// and powers by kind, and know them by these titles.
inline constexpr std::array<std::string_view, 4> kSpellTitles = {"Spell Level 1", "Spell Level 2",
                                                                 "Spell Level 3", "Spell Level 4"};
inline constexpr std::array<std::string_view, 4> kPsionicTitles = {
    "Psionic Mind", "Psionic Body", "Psionic Mending", "Psionic Master"};

// The 21 table names, in the stand-in's table order.
constexpr std::span<const std::string_view> TableNames() {
    return kTableNames;
}

// The names as a message lists them, a numbered run once: "damage, abilities, ...,
// bionic_accessories_0 to 4, spells_1 to 4, psionics_0 to 3".
std::string TableList();

}  // namespace host
