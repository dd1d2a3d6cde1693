// Markdown of a character: a heading with its class title and how to roll it again, a table of
// the numbers that its kind writes, and its notes as a list. CommonMark with GitHub tables;
// every text from the record goes through SafeText and is escaped, so that no note can open a
// link, an HTML tag, an emphasis or a table cell. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

#include "host/character.h"
#include "host/format.h"

namespace host {

// One character's section; after the first (id.index > 1) a blank line comes first.
std::string FormatMarkdown(const Character& character, const CharacterId& id);

// `text` (already SafeText) as Markdown inline text that renders as itself: every ASCII
// punctuation character backslash-escaped, a word joiner (U+2060) after each '@' (so that no
// e-mail address is linked by GitHub's autolinks), spaces at either end dropped.
std::string MarkdownText(std::string_view text);

}  // namespace host
