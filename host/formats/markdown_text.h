// Texts written into Markdown so that they render as themselves and read as themselves in the
// raw file: a backslash goes only before a character that CommonMark would otherwise read as
// syntax where it stands, given everything else on its line, in either of two readings: GitHub's
// (with its tables, extended autolinks and strikethrough) and plain CommonMark's, where '~' is
// no delimiter and so changes differently how a '*' or '_' next to it flanks. Pure functions;
// any thread.
//
// What is escaped, in a text that is already in its readable form (no controls, no line breaks):
// a backslash before ASCII punctuation; a backtick run that a later run of the same length would
// close; a '*', '_' or '~' run that could open or close emphasis (or strikethrough) with a
// partner on the line, the line's own markup included, and every such character that touches
// that markup; a ']' of an inline link ("](" after a '['); a '<' that starts a tag or an
// autolink; a '&' that starts an entity or character reference; the ':' of "http://",
// "https://" and "ftp://" and the '.' of "www." where GitHub would link them; a '|' in a table
// cell; at the start of a block, what would open a heading, quote, list, rule, code fence, HTML
// block or link reference definition. An e-mail address, which no backslash keeps from being
// linked, gets an invisible word joiner (U+2060) after its '@'.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace host {

// Where a line's inline content stands.
enum class MarkdownPlace {
    inline_text,  // after other content of its block (a heading's words, a list item's title)
    block_start,  // first in its block (a list item without a title)
    table_cell,   // one cell of a table row
};

// A piece of a line: a text to escape, or the format's own markup, written as it is (and taken
// into account: a text's '*' next to the markup's "**" is escaped).
struct MarkdownPiece {
    std::string_view text;
    bool markup = false;
};

class PieceWriter;  // host/formats/write.h

// Appends the pieces as one line's inline content.
void AppendMarkdownLine(std::string& out, std::span<const MarkdownPiece> pieces,
                        MarkdownPlace place);
void AppendMarkdownLine(PieceWriter& out, std::span<const MarkdownPiece> pieces,
                        MarkdownPlace place);

// Appends one text alone as a line's inline content.
void AppendMarkdownText(std::string& out, std::string_view text,
                        MarkdownPlace place = MarkdownPlace::inline_text);
void AppendMarkdownText(PieceWriter& out, std::string_view text,
                        MarkdownPlace place = MarkdownPlace::inline_text);

// TrimMarkdownSpace below, for a text that is empty or starts or ends with other than printable
// ASCII that is not a space.
std::string_view TrimSpaceAtEnds(std::string_view text);

// Valid UTF-8 `text` without the Unicode whitespace (space separators, TAB, LF, FF, CR) at
// either end, which would keep emphasis around it from opening or closing.
inline std::string_view TrimMarkdownSpace(std::string_view text) {
    // Most texts start and end with ASCII other than a space: nothing to trim, seen inline.
    const auto bare = [](char c) { return static_cast<unsigned char>(c - 0x21) < 0x5F; };
    if (!text.empty() && bare(text.front()) && bare(text.back())) return text;
    return TrimSpaceAtEnds(text);
}

}  // namespace host
