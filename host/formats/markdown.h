// Markdown of a character: a heading with its class title and how to roll it again, a table of
// the numbers that its kind writes, and its notes as a list. CommonMark with GitHub tables;
// every text in its readable form and escaped, so that no note can open a link, an HTML tag, an
// emphasis or a table cell. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Appends readable `text` as Markdown inline text that renders as itself: every ASCII
// punctuation character backslash-escaped, a word joiner (U+2060) after each '@' (so that no
// e-mail address is linked by GitHub's autolinks), spaces at either end dropped.
void AppendMarkdownText(std::string& out, std::string_view text);

}  // namespace host
