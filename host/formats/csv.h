// CSV of characters (RFC 4180): a header row, then one row per character with its generator,
// title, seed and index, one column per number of the record (in record order), the number of
// notes and the notes in one column ("title: text" joined by " | "). Texts in their readable
// form; a field with a comma, a quote or a line break is quoted. Rows end in CRLF.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Appends one field as RFC 4180 writes it: quoted (quotes doubled) when it holds ',', '"', CR
// or LF.
void AppendCsvField(std::string& out, std::string_view text);

}  // namespace host
