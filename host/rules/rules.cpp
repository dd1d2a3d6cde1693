// The text check and the label lookup.
#include "host/rules/rules.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "host/view/labels.h"
#include "host/view/text.h"
#include "vocabulary/labels.h"

namespace host::rules {
namespace {

// Checks texts for the rules file and finds labels. TextFault decodes a text one sequence at a
// time and words the first fault with Hex, which keeps just the lowest digits asked for. The label
// lookups share the one Labels that StandInLabels makes on its first call, and LabelFor tries the
// file's labels before them.
std::string Hex(unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    return out;
}

// Takes a decoded code point, not a byte: U+0085 is the bytes C2 85, and 0x85 also occurs inside
// ordinary letters.
bool IsControl(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

}  // namespace

std::string TextFault(std::string_view text, std::size_t limit) {
    // Content is checked before length, so a long text with a bad byte is reported for the byte.
    // An empty text passes.
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t length = Utf8Sequence(text.substr(at), code);
        if (length == 0) {
            return "is not valid UTF-8 (byte 0x" + Hex(static_cast<unsigned char>(text[at]), 2) +
                   " at offset " + std::to_string(at) + ")";
        }
        if (IsControl(code)) {
            return "holds the control character U+" + Hex(static_cast<unsigned>(code), 4) +
                   " at offset " + std::to_string(at);
        }
        at += length;
    }
    if (text.size() > limit) {
        return "is " + std::to_string(text.size()) + " bytes; the limit is " +
               std::to_string(limit);
    }
    return "";
}

const Labels& StandInLabels() {
    // Static, so that `labels` can go on viewing the rows.
    static constexpr auto rows = CommonLabelsOf(vocabulary::kNumberLabels);
    static const Labels labels = LabelsFrom({rows.data(), static_cast<std::uint32_t>(rows.size())});
    return labels;
}

std::vector<ClassRename> ClassRenames(const Rules& rules) {
    std::vector<ClassRename> renames;
    const std::span<const std::string_view> titles = MonsterClassTitles();
    for (const Label& text : rules.texts) {
        // A text equal to its key renames nothing and is left out.
        if (text.text != text.key &&
            std::find(titles.begin(), titles.end(), text.key) != titles.end())
            renames.push_back({text.text, text.key});
    }
    return renames;
}

std::string_view BuiltInLabel(std::string_view key) {
    const std::string_view* built_in = LabelSlot(StandInLabels(), key);
    return built_in != nullptr ? *built_in : "";
}

std::string_view LabelFor(const Rules& rules, std::string_view key) {
    for (const Label& label : rules.labels) {
        if (label.key == key) return label.text;
    }
    const std::string_view built_in = BuiltInLabel(key);
    // An unknown key comes back as itself, a view of the caller's string.
    return built_in.empty() ? key : built_in;
}

}  // namespace host::rules
