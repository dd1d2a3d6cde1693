// The character sheet that varns-roll prints for the table: a heading with the class title and
// how to roll the character again, the numbers that the character's kind writes (in columns as
// wide as their values need), the bonus inputs when the host set any, and the notes in list
// order, wrapped at 80 columns, consecutive notes of one title under one label. Every text goes
// through SafeText. No line is longer than 80 columns unless it holds a single longer word.
// Reads the record and its list; changes neither.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/character.h"
#include "host/format.h"

namespace host {

constexpr std::size_t kSheetWidth = 80;

// The sheet of one character; after the first (id.index > 1) a blank line comes first.
std::string FormatSheet(const Character& character, const CharacterId& id);

// Columns that a terminal gives valid UTF-8 `text`: one per code point.
std::size_t TextColumns(std::string_view text);

// `text`'s words in lines of at most `width` columns, the first starting with `first`, every
// other with `indent`, each ending in '\n'; a word wider than the room gets a line of its own.
// Runs of spaces become one. An empty text gives `first` alone (without its trailing spaces).
std::string WrapText(std::string_view text, std::string_view first, std::string_view indent,
                     std::size_t width = kSheetWidth);

}  // namespace host
