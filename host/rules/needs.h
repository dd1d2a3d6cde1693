// What the generators need of each table and which texts they test: the data behind the rules
// file's checks, notices and printed comments. Read from generators/*.cpp; constant tables, any
// thread may read them.
#pragma once

#include <cstddef>
#include <span>

namespace host::rules {

struct TableNeed {
    const char* name;      // its name in [tables.NAME]
    const char* drawn_by;  // who draws from it, for the printed file's comment
    std::size_t at_least;  // the fewest different texts (row numbers when by_row) it may have
    bool by_row;           // the generator compares the rows' index numbers, not their texts
    const char* why;       // the generator's set, for the message: "the demon mystic draws ..."
};

// One need per table, in the stand-in's table order (TableNames()).
std::span<const TableNeed> TableNeeds();

// A text that a generator tests by exact equality, and what a table without it changes.
struct TestedText {
    std::size_t table;  // TableNeeds() position
    const char* text;
    const char* without;  // "no natural weapon raises the creature score by 1"
};

std::span<const TestedText> TestedTexts();

}  // namespace host::rules
