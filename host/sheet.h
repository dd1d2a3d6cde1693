// The character sheet that varns-roll prints: the class title, attributes, pools, durability,
// size, attacks, threshold, bonus blocks, and the notes in list order, one "title: text" a line.
// Reads the record and its list; changes neither.
#pragma once

#include <string>

#include "host/character.h"

namespace host {

std::string FormatSheet(const Character& character);

// A text made safe for a terminal: control characters become '?'.
std::string Printable(const std::string& text);

}  // namespace host
