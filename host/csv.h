// CSV of characters (RFC 4180): a header row, then one row per character with its generator,
// title, seed and index, one column per number of the record (host/fields.h AllFields, in
// record order), the number of notes and the notes in one column ("title: text" joined by
// " | "). Texts go through SafeText; a field with a comma, a quote or a line break is quoted.
// Rows end in CRLF. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

#include "host/character.h"
#include "host/format.h"

namespace host {

std::string CsvHeader(const RunInfo& run);
std::string CsvRow(const Character& character, const CharacterId& id);

// One field as RFC 4180 writes it: quoted (quotes doubled) when it holds ',', '"', CR or LF.
std::string CsvField(std::string_view text);

}  // namespace host
