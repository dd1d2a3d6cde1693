// What the generators need of each table and which texts they test (vocabulary/tables.h): the
// data behind the rules file's checks, notices and printed comments. Constant tables, any thread
// may read them.
#pragma once

#include <span>

#include "vocabulary/tables.h"

namespace host::rules {

using TableNeed = vocabulary::Table;
using vocabulary::TestedText;

// One need per table, in the stand-in's table order (TableNames()).
constexpr std::span<const TableNeed> TableNeeds() {
    return vocabulary::kTables;
}

constexpr std::span<const TestedText> TestedTexts() {
    return vocabulary::kTestedTexts;
}

}  // namespace host::rules
