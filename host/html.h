// Printable character cards and the summary page: varns-roll's HTML output.
//
// One self-contained HTML5 page in UTF-8: inline CSS, no script, no web font, nothing fetched.
// The page is also well-formed XML (void elements closed, only the five XML entities), so its
// markup and its SVG can be checked by any XML parser. Every text from the record or the rules
// library passes SafeText and is then escaped: a rules library can never inject markup.
//
// Pure functions that build strings; they read the character or summary and change nothing.
// Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/character.h"
#include "host/format.h"
#include "host/stats.h"

namespace host {

// `text` made safe (SafeText) and escaped for HTML text and attribute values: & < > " '.
std::string HtmlEscape(std::string_view text);

// The three functions of the html format (host/format.h).
// The card page's head, with its style sheet, up to the first card; its title names the run.
std::string HtmlBegin(const RunInfo& run);

// One character's card: heading (the class title), "seed S, #K", the fields that its kind
// writes, the bonus inputs when one is not zero, and the notes with consecutive notes of one
// title grouped under it. In print a card never splits across pages, and two share a page.
std::string HtmlCard(const Character& character, const CharacterId& id);

// Closes the page that HtmlBegin opened.
std::string HtmlEnd(const RunInfo& run);

// The --stats summary as a whole page: the class shares and the histogram of each field that
// `kind` writes (and the note count) as inline SVG bars with their axis values. `what` names the
// characters and the seed ("monster, seed 7"), as in FormatStats.
std::string HtmlStatsPage(const Stats& stats, Kind kind, const std::string& what);

}  // namespace host
