/*
 * Checks and converts text of unknown bytes, copying what may stand and putting U+FFFD in place of
 * the rest. AppendText does the conversion: it copies printable ASCII in runs and hands whatever
 * stops a run to Utf8Sequence. MakeText, UserText and MessageText are built on it, and MessageText
 * cuts at line feeds first because the readable form would replace them.
 */
#include "host/view/text.h"

namespace host {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// C0, DEL, C1, the bidirectional embeddings, overrides and isolates (U+202A to U+202E, U+2066
// to U+2069: they reorder what follows them on a line, the text around them included) and the
// noncharacters (U+FDD0 to U+FDEF, and the last two of every plane).
bool Unreadable(char32_t code) {
    // The last test masks off the plane and the lowest bit, so 0x1FFFE and 0x1FFFF both leave
    // 0xFFFE and match.
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069) || (code >= 0xFDD0 && code <= 0xFDEF) ||
           (code & 0xFFFEu) == 0xFFFEu;
}

}  // namespace

std::size_t Utf8Sequence(std::string_view s, char32_t& code) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    std::size_t length;
    char32_t min;
    if (b0 < 0x80) {
        code = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, min = 0x80, code = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, min = 0x800, code = b0 & 0x0Fu;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, min = 0x10000, code = b0 & 0x07u;
    } else {
        // Continuation bytes cannot start a sequence, C0 and C1 could only start overlong forms,
        // and F5 and above would pass U+10FFFF.
        return 0;
    }
    if (s.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0u) != 0x80u) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (b & 0x3Fu);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool IsPlainText(std::string_view text) {
    const char* p = text.data();
    std::size_t n = text.size();
    for (; n >= 8; p += 8, n -= 8) {
        if (bytes::AnyUnprintable(bytes::Load(p)) != 0) return false;
    }
    unsigned bad = 0;
    // The unsigned wrap makes one comparison test both ends: 0x1F becomes 0xFF and 0x7F becomes
    // 0x5F, both rejected, while 0x7E becomes 0x5E and passes.
    for (; n > 0; ++p, --n)
        bad |= static_cast<unsigned char>(*p - 0x20) >= 0x5F;
    return bad == 0;
}

void AppendText(std::string& out, std::string_view text, TextForm form) {
    while (!text.empty()) {
        // Runs of printable ASCII go across whole, found eight bytes at a time.
        std::size_t plain = 0;
        while (plain + 8 <= text.size() &&
               bytes::AnyUnprintable(bytes::Load(text.data() + plain)) == 0)
            plain += 8;
        while (plain < text.size() && static_cast<unsigned char>(text[plain] - 0x20) < 0x5F)
            ++plain;
        out.append(text.substr(0, plain));
        text.remove_prefix(plain);
        // Utf8Sequence reads the first byte unasked, so it must not be given an empty rest.
        if (text.empty()) break;
        char32_t code = 0;
        const std::size_t length = Utf8Sequence(text, code);
        if (length == 0 || (form == TextForm::readable && Unreadable(code))) {
            out += kReplacement;
        } else {
            out.append(text.substr(0, length));
        }
        // After a malformed start only one byte is dropped, so a valid character behind it
        // survives: E2 82 41 gives two U+FFFD and then "A".
        text.remove_prefix(length == 0 ? 1 : length);
    }
}

std::string MakeText(std::string_view text, TextForm form) {
    std::string out;
    out.reserve(text.size());
    AppendText(out, text, form);
    return out;
}

std::string UserText(std::string_view text) {
    return MakeText(text, TextForm::readable);
}

std::string MessageText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // A line feed byte never occurs inside a multi-byte UTF-8 sequence, so cutting here splits no
    // character. A carriage return before it is still replaced.
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
        AppendText(out, text.substr(0, end), TextForm::readable);
        out += '\n';
        text.remove_prefix(end + 1);
    }
    AppendText(out, text, TextForm::readable);
    return out;
}

std::string WithoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

}  // namespace host
