// JSON output: one object per character (JSON Lines), and the string escaping that every JSON
// form of varns-roll shares.
//
// A character's object: the generator's kind, how to roll it again ("seed", "index"), its
// title, the record's class name, every record field under its own key (the attribute and
// bonus blocks as arrays), and the notes in list order as an array of {"title", "text"}. Texts
// in their UTF-8 form: every valid character is kept; '"' and '\' are escaped, and so are C0,
// DEL and C1 as \u00XX, so no control character reaches a terminal that shows the file.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Appends valid UTF-8 `text` as a JSON string, quotes included.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace host
