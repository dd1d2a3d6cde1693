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

// The 21 table names, in the stand-in's table order.
constexpr std::span<const std::string_view> TableNames() {
    return kTableNames;
}

// The names as a message lists them, a numbered run once: "damage, abilities, ...,
// bionic_accessories_0 to 4, spells_1 to 4, psionics_0 to 3".
std::string TableList();

}  // namespace host
