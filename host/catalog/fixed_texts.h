// The fixed texts the generators write (generators/*.cpp): the class titles (the catalog's
// monster classes) and the texts of their fixed notes. A rules file's [texts] gives a text of its
// own for any of them, which the view shows in its place; the record keeps the generator's bytes.
// Constant tables; any thread.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "host/catalog/classes.h"

namespace host {

struct FixedText {
    std::string_view text;        // as the generator writes it
    std::string_view note_title;  // the title of the note it is the text of; "" for a class title
    std::string_view what;        // what it is, for a person: "the human's Type note"
};

// How many fixed texts there are.
inline constexpr std::size_t kFixedTextCount = 9 + kMonsterClasses.size();

// Every fixed text: the three Type notes, the predator's Notes note, the cyborg's two Note
// notes, every class title and the human's three psionic grades.
std::span<const FixedText, kFixedTextCount> FixedTexts();

}  // namespace host
