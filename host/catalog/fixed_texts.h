// The fixed texts the generators write (vocabulary/texts.h), as varns-roll reads them: a rules
// file's [texts] gives a text of its own for any of them, which the view shows in its place; the
// record keeps the generator's bytes. Constant tables; any thread.
#pragma once

#include <cstddef>
#include <span>

#include "vocabulary/texts.h"

namespace host {

using vocabulary::FixedText;
using vocabulary::kFixedTextCount;

// Every fixed text: the three Type notes, the predator's Notes note, the cyborg's two Note
// notes, every class title and the human's three psionic grades.
constexpr std::span<const FixedText, kFixedTextCount> FixedTexts() {
    return vocabulary::kFixedTexts;
}

}  // namespace host
