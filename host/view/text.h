// Texts from the record and the rules library, made fit to show. The rules library is outside
// our control: its texts may hold any bytes. Every text is made valid UTF-8 once (each byte
// that does not start a well-formed sequence becomes U+FFFD: overlong forms, surrogates and
// values above U+10FFFF included). The formats a person reads take the readable form, which
// also replaces C0 controls (TAB and LF too), DEL, C1 controls, the bidirectional embeddings,
// overrides and isolates (U+202A to U+202E, U+2066 to U+2069) and the Unicode noncharacters
// with U+FFFD, so no escape sequence reaches a terminal, no text reorders the line it stands
// on, and every page stays well-formed XML.
// JSON takes the UTF-8 form and escapes the controls itself. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/view/bytes.h"

namespace host {

enum class TextForm { utf8, readable };

// True when every byte is printable ASCII (0x20 to 0x7E): the text is then its own form, both.
bool IsPlainText(std::string_view text);

// The length of the well-formed UTF-8 sequence at the start of `s` (RFC 3629) with its code
// point in `code`, or 0 when it is not one (overlong, a surrogate, above U+10FFFF, cut short).
// `s` is not empty.
std::size_t Utf8Sequence(std::string_view s, char32_t& code);

// Appends `text` in `form` to `out`.
void AppendText(std::string& out, std::string_view text, TextForm form);

// `text` in `form`.
std::string MakeText(std::string_view text, TextForm form);

// A text that a user or a file gave (a file name, a value, a pick, a rules file's name), as a
// part of a message: the readable form, so its line breaks are replaced too and it can neither
// split a message nor fake a line of its own. Every such part of every message, on the command
// line and in serve, goes through it; the message's own line breaks stay.
std::string UserText(std::string_view text);

// A message for standard error, whose texts (file names, values, a rules library's words) may
// come from anyone: each line in the readable form, the line breaks kept. Every message on
// standard error goes through it, whole.
std::string MessageText(std::string_view text);

// `text` without the line break (or breaks) it ends with: a run's messages as one line of a
// page. Pure; any thread.
std::string WithoutLineEnd(std::string text);

// Columns that a terminal gives valid UTF-8 `text`: one per code point.
inline std::size_t TextColumns(std::string_view text) {
    const char* p = text.data();
    std::size_t n = text.size();
    std::size_t tails = 0;  // continuation bytes, 10xxxxxx
    for (; n >= 8; p += 8, n -= 8)
        tails += bytes::Continuations(bytes::Load(p));
    if (n > 0 && text.size() >= 8)
        return text.size() - tails - bytes::Continuations(bytes::LoadTail(p + n, n));
    for (; n > 0; ++p, --n)
        tails += (static_cast<unsigned char>(*p) & 0xC0) == 0x80;
    return text.size() - tails;
}

}  // namespace host
