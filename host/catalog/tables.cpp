/*
 * Builds the list of table names for messages, folding neighbours that share a stem into one
 * range.
 */
#include "host/catalog/tables.h"

namespace host {
namespace {

// "spells_1" -> "spells_" and "1"; a name without a numbered end has no number.
struct Split {
    std::string_view stem;
    std::string_view number;
};

Split SplitNumber(std::string_view name) {
    std::size_t at = name.size();
    while (at > 0 && name[at - 1] >= '0' && name[at - 1] <= '9')
        --at;
    // A trailing number counts only after an underscore, so "abc12" stays whole, and its empty
    // number keeps TableList from folding it.
    if (at == name.size() || at == 0 || name[at - 1] != '_') return {name, {}};
    return {name.substr(0, at), name.substr(at)};
}

}  // namespace

std::string TableList() {
    using vocabulary::kTableNames;
    std::string list;
    for (std::size_t i = 0; i < kTableNames.size(); ++i) {
        const Split first = SplitNumber(kTableNames[i]);
        std::size_t last = i;
        // Four neighbours from "spells_1" to "spells_4" become "spells_1 to 4"; i then jumps to
        // the last of them.
        while (!first.number.empty() && last + 1 < kTableNames.size() &&
               SplitNumber(kTableNames[last + 1]).stem == first.stem)
            ++last;
        if (!list.empty()) list += ", ";
        list += kTableNames[i];
        if (last > i) {
            list += " to ";
            list += SplitNumber(kTableNames[last]).number;
        }
        i = last;
    }
    return list;
}

}  // namespace host
