// The text check and the label lookup.
#include "host/rules/rules.h"

#include <array>
#include <cstdint>
#include <string>

#include "host/rules/needs.h"

namespace host::rules {
namespace {

std::string Hex(unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    return out;
}

// The length of the UTF-8 sequence at `at` and its code point, or 0 when it is not valid
// (overlong, a surrogate, above U+10FFFF, cut short).
std::size_t Sequence(std::string_view s, std::size_t at, std::uint32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    std::size_t length;
    std::uint32_t min;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = lead & 0x07u;
    } else {
        return 0;
    }
    if (s.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3Fu);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool IsControl(std::uint32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

}  // namespace

std::string TextFault(std::string_view text, std::size_t limit) {
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length = Sequence(text, at, code);
        if (length == 0) {
            return "is not valid UTF-8 (byte 0x" + Hex(static_cast<unsigned char>(text[at]), 2) +
                   " at offset " + std::to_string(at) + ")";
        }
        if (IsControl(code)) {
            return "holds the control character U+" + Hex(code, 4) + " at offset " +
                   std::to_string(at);
        }
        at += length;
    }
    if (text.size() > limit) {
        return "is " + std::to_string(text.size()) + " bytes; the limit is " +
               std::to_string(limit);
    }
    return "";
}

std::string_view LabelFor(const Rules& rules, std::string_view key) {
    for (const Label& label : rules.labels) {
        if (label.key == key) return label.text;
    }
    for (const LabelKey& label : LabelKeys()) {
        if (key == label.key) return label.built_in;
    }
    return key;
}

}  // namespace host::rules
