// Printable character cards and the summary page: varns-roll's HTML output.
//
// One self-contained HTML5 page in UTF-8: inline CSS, no script, no web font, nothing fetched.
// The page is also well-formed XML (void elements closed, only the five XML entities, no
// character that XML forbids), so its markup and its SVG can be checked by any XML parser.
// Every text from the record or the rules library comes in its readable form and is escaped:
// a rules library can never inject markup.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/view/view.h"

namespace host {

// Appends readable `text` escaped for HTML text and attribute values: & < > " '.
void AppendHtml(std::string& out, std::string_view text);

// Any `text` made readable and escaped, as AppendHtml.
std::string HtmlEscape(std::string_view text);

// The page's head, with its style sheet and a heading; the body has class `body_class`.
void AppendHtmlHead(std::string& out, std::string_view title, std::string_view body_class);

// A card's "seed S, #K" line, with the rules file's name and digest where the run has one;
// with an `href`, the seed label links there.
void AppendHtmlSeedLine(std::string& out, const CharacterId& id, std::string_view rules = {},
                        std::string_view href = {});

// Each seed line of seed `seed` in a cards `page` made a link to `href(id)` (varns-roll serve
// links each card to its own page). Only the format's own markup matches: texts are escaped.
void LinkHtmlSeedLines(std::string& page, std::uint32_t seed,
                       const std::function<std::string(const CharacterId&)>& href);

}  // namespace host
