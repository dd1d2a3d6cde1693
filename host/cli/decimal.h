// Reading a number as the command line reads one; the server checks its query values with the
// same function, so both give the same messages. Pure; any thread.
#pragma once

#include <fmt/format.h>

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

#include "host/view/text.h"  // UserText

namespace host {

// A decimal number from `text`, within [low, high]: no sign but a leading '-', no base prefix,
// no spaces; leading zeros stay decimal. False, with `error` naming the value as `what`, for an
// empty text, one that is not such a number, or one out of range.
template <typename Int>
bool ParseDecimal(std::string_view what, std::string_view text, Int low, Int high, Int& value,
                  std::string& error) {
    if (text.empty()) {
        error = fmt::format("{} needs a number, not an empty value", what);
        return false;
    }
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, code] = std::from_chars(first, last, value, 10);
    if (code == std::errc::result_out_of_range ||
        (code == std::errc{} && end == last && (value < low || value > high))) {
        error = fmt::format("{} {}: not within {} to {}", what, UserText(text), low, high);
        return false;
    }
    if (code != std::errc{} || end != last) {
        error = fmt::format("{} {}: not a decimal number", what, UserText(text));
        return false;
    }
    return true;
}

}  // namespace host
