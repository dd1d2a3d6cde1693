/*
 * Matches a typed name against the constant class titles with three tests, from strict to loose:
 * the full title, a whole word, the start of a word. Each test goes over the titles in turn, and
 * the first one that some title passes settles the outcome, so a looser match can't blur a
 * stricter one.
 */
#include "host/classes.h"

#include <cctype>
#include <functional>

#include "host/fields.h"

namespace host {
namespace {

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // std::tolower needs a value that fits unsigned char, so a negative char must be cast
        // first.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

bool AnyWord(std::string_view title, const std::function<bool(std::string_view)>& test) {
    std::size_t at = 0;
    while (at <= title.size()) {
        std::size_t end = title.find_first_of(" -", at);
        if (end == std::string_view::npos) end = title.size();
        // Two separators in a row give end == at, an empty word that is skipped.
        if (end > at && test(title.substr(at, end - at))) return true;
        at = end + 1;
    }
    return false;
}

// The one title for which `test` holds; counts how many do.
int Matching(const std::function<bool(std::string_view)>& test, std::string_view& title) {
    int found = 0;
    for (std::string_view candidate : MonsterClassTitles()) {
        if (test(candidate)) {
            title = candidate;
            ++found;
        }
    }
    return found;
}

}  // namespace

ClassMatch FindMonsterClass(std::string_view name, std::string_view& title) {
    // An empty name starts every word, so the prefix test would otherwise match all titles.
    if (name.empty()) return ClassMatch::unknown;
    const std::function<bool(std::string_view)> tests[] = {
        [&](std::string_view t) { return SameLetters(t, name); },
        [&](std::string_view t) {
            return AnyWord(t, [&](std::string_view word) { return SameLetters(word, name); });
        },
        [&](std::string_view t) {
            return AnyWord(t, [&](std::string_view word) {
                return word.size() >= name.size() && SameLetters(word.substr(0, name.size()), name);
            });
        },
    };
    for (const auto& test : tests) {
        std::string_view candidate;
        const int found = Matching(test, candidate);
        if (found == 1) {
            title = candidate;
            return ClassMatch::found;
        }
        if (found > 1) return ClassMatch::ambiguous;
    }
    return ClassMatch::unknown;
}

}  // namespace host
