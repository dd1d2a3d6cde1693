// The character sheet that varns-roll prints for the table: a heading with the class title and
// how to roll the character again, the numbers that the character's kind writes (in columns as
// wide as their values need), the bonus inputs when the host set any, and the notes in list
// order, wrapped at 80 columns, consecutive notes of one title under one label. Texts in their
// readable form. No line is longer than 80 columns unless it holds a single longer word.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

constexpr std::size_t kSheetWidth = 80;

// Appends `text`'s words in lines of at most `width` columns, the first starting with
// `first`, every other with `indent`, each ending in '\n'; a word wider than the room gets a
// line of its own. Runs of spaces become one. An empty text gives `first` alone (without its
// trailing spaces).
void WrapText(std::string& out, std::string_view text, std::string_view first,
              std::string_view indent, std::size_t width = kSheetWidth);

// WrapText where `out` ends with the first line's start, `column` columns wide.
void WrapAfter(std::string& out, std::string_view text, std::size_t column, std::string_view indent,
               std::size_t indent_columns, std::size_t width = kSheetWidth);

// The same, where the columns of `first` and `indent` are known.
void WrapText(std::string& out, std::string_view text, std::string_view first,
              std::size_t first_columns, std::string_view indent, std::size_t indent_columns,
              std::size_t width = kSheetWidth);

}  // namespace host
