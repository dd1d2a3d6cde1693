// The nearest word: the suggestion behind every "did you mean ...?" of the command line and the
// rules file. A pure function over its arguments; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace host {

// The candidate a mistyped `word` most likely meant, or none when no candidate is near enough
// to be worth suggesting. Words are compared without regard to ASCII case. A candidate is near
// when it is at most about a third of the word's length of edits away (an edit inserts, removes
// or replaces one byte, or swaps two neighbours; at least one edit is always allowed), or when
// `word`, three bytes or more, is an abbreviation of it (its bytes appear in it in order, the
// first byte first). The nearest wins; of equally near ones, the first in `candidates`. A word
// equal to a candidate is returned as that candidate; an empty word has no nearest.
std::optional<std::string_view> NearestWord(std::string_view word,
                                            std::span<const std::string_view> candidates);
std::optional<std::string_view> NearestWord(std::string_view word,
                                            std::span<const std::string> candidates);

// The number of edits (as above, ignoring ASCII case) that turn `a` into `b`.
std::size_t EditDistance(std::string_view a, std::string_view b);

}  // namespace host
