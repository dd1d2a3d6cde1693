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

#include "host/formats/format.h"
#include "host/view/view.h"

namespace host {

// Appends readable `text` escaped for HTML text and attribute values: & < > " '.
void AppendHtml(std::string& out, std::string_view text);

// Any `text` made readable and escaped, as AppendHtml.
std::string HtmlEscape(std::string_view text);

// What varns-roll serve adds to a page of cards or to the summary page, which the format writes
// where it belongs when a run has one (RunInfo::html_chrome): the page's own form and links,
// the seed lines' links and each card's controls. Each call appends markup, escaped already.
// Owned by whoever runs the format; called on the run's thread.
class HtmlChrome {
public:
    virtual ~HtmlChrome() = default;
    // Rules added to the page's style sheet (plain CSS without '<' or '&').
    virtual void Style(std::string& out) const = 0;
    // After the page's heading, before the cards or the summary.
    virtual void Top(const RunInfo& run, std::string& out) const = 0;
    // The address a card's seed line links to; empty for none.
    virtual std::string SeedHref(const CharacterView& view) const = 0;
    // At the end of a card, inside it.
    virtual void CardEnd(const CharacterView& view, std::string& out) const = 0;
    // After the cards or the summary, before the page ends.
    virtual void Bottom(const RunInfo& run, std::string& out) const = 0;
};

// The page's head, with its style sheet (and `chrome`'s, where there is one) and a heading;
// the body has class `body_class`; `chrome`'s top follows the heading.
void AppendHtmlHead(std::string& out, std::string_view title, std::string_view body_class,
                    const RunInfo* run = nullptr);

// The end of the page: `run`'s chrome bottom, where it has one, and the closing tags.
void AppendHtmlTail(std::string& out, const RunInfo* run = nullptr);

// A card's "seed S, #K" line, with the rules file's name and digest where the run has one;
// with an `href`, the seed label links there.
void AppendHtmlSeedLine(std::string& out, const CharacterId& id, std::string_view rules = {},
                        std::string_view href = {});

}  // namespace host
