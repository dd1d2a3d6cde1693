// How much room a text takes on a card, estimated from the advance widths of the cards' font
// (DejaVu Sans, the widest of the fonts the style sheet names), so that the html format can size
// the cells of labels and fill cards of a fixed size without a script. The estimates err wide:
// a text that they say fits, fits. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace host {

// The width of `text` (valid UTF-8) in em of its font; `bold` for the bold face.
double TextEm(std::string_view text, bool bold = false);

// The width of the widest word of `text` (words end at spaces), in em.
double WidestWordEm(std::string_view text, bool bold = false);

// Where `text` breaks into lines `width` em wide, at spaces, and inside a word only where the word
// is wider than a whole line; the first line starts `indent` em in (after a title on the same
// line). The byte offsets where the lines after the first start; their count plus one is the
// number of lines (an empty text takes one).
std::vector<std::size_t> LineStarts(std::string_view text, double width, double indent = 0);

}  // namespace host
