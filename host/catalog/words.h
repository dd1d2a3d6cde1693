// The one ASCII case folding of the host, the same in every locale, for the words it compares
// without regard to case. Pure; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// 'A' to 'Z' as 'a' to 'z'; every other byte as it is.
constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = AsciiLower(c);
    return lower;
}

// Whether `a` and `b` are the same but for ASCII case.
constexpr bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// "human, predator or monster", "a4 or letter": the names of a catalog table's rows (each with
// a `name`) as a message offers them.
template <typename Rows>
std::string NameChoices(const Rows& rows) {
    std::string list;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) list += i + 1 == rows.size() ? " or " : ", ";
        list += rows[i].name;
    }
    return list;
}

}  // namespace host
