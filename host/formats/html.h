// Printable character cards and the summary page: varns-roll's HTML output.
//
// One self-contained HTML5 page in UTF-8: inline CSS, no script, no web font, nothing fetched.
// The page is also well-formed XML (void elements closed, only the five XML entities, no
// character that XML forbids), so its markup and its SVG can be checked by any XML parser.
// Every text from the record or the rules library comes in its readable form and is escaped:
// a rules library can never inject markup.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Appends readable `text` escaped for HTML text and attribute values: & < > " '.
void AppendHtml(std::string& out, std::string_view text);

// Any `text` made readable and escaped, as AppendHtml.
std::string HtmlEscape(std::string_view text);

// The page's head, with its style sheet and a heading; the body has class `body_class`.
void AppendHtmlHead(std::string& out, std::string_view title, std::string_view body_class);

}  // namespace host
