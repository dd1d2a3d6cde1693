// The stand-in Common's tables by the names a rules file gives them in [tables.NAME], in the
// stand-in's table order (vocabulary/tables.h). Constants and a pure function; any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "vocabulary/tables.h"

namespace host {

// The 21 table names, in the stand-in's table order.
constexpr std::span<const std::string_view> TableNames() {
    return vocabulary::kTableNames;
}

// The names as a message lists them, a numbered run once: "damage, abilities, ...,
// bionic_accessories_0 to 4, spells_1 to 4, psionics_0 to 3".
std::string TableList();

}  // namespace host
