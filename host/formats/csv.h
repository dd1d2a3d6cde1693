// CSV of characters (RFC 4180): a header row, the same whatever the run, then one row per
// character with its generator, title, seed, index, name and rules file (empty without one), one
// column per number of the record (in record order; empty where the character's kind never
// writes the number), the number of notes and the notes in one column ("title: text" joined by
// " | "). Texts in their readable form; a field with a comma, a quote or a line break is quoted.
// A text field that starts with '=', '+', '-', '@', TAB or CR starts with a "'" before it, so
// that a spreadsheet shows it as text and never runs it as a formula; number columns are written
// as they are. Rows end in CRLF.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Appends one text field as RFC 4180 writes it: quoted (quotes doubled) when it holds ',', '"',
// CR or LF; after a "'" when it starts as a formula would.
void AppendCsvField(std::string& out, std::string_view text);

}  // namespace host
