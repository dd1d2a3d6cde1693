/*
 * Resolves a typed name to one of the monster class titles, and lists the single words that are
 * enough to name one. A name is tried in falling strictness, whole title, then whole word, then
 * start of a word, and the first step with a hit decides. One title at that step is found, several
 * are ambiguous. The overload with renames falls back to the caller's own titles, yet still
 * answers with the built-in ones.
 */
#include "host/catalog/classes.h"

#include <algorithm>
#include <array>

#include "host/catalog/words.h"
#include "vocabulary/monster_classes.h"

namespace host {
namespace {

constexpr auto kClassTitles = [] {
    std::array<std::string_view, vocabulary::kMonsterClasses.size()> titles;
    for (std::size_t i = 0; i < titles.size(); ++i)
        titles[i] = vocabulary::kMonsterClasses[i].title;
    return titles;
}();

bool StartsWith(std::string_view word, std::string_view start) {
    return word.size() >= start.size() && SameIgnoringCase(word.substr(0, start.size()), start);
}

// Appends the pieces of `text` between `separator`s, empty ones left out.
void Split(std::string_view text, char separator, std::vector<std::string_view>& pieces) {
    // The bound is <= because at becomes size + 1 after the last piece: "a-b" gives "a" at 0, "b"
    // at 2, then at is 4 and the loop ends. The pieces are views into text, so its characters must
    // outlive them.
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find(separator, at);
        if (end == std::string_view::npos) end = text.size();
        if (end > at) pieces.push_back(text.substr(at, end - at));
        at = end + 1;
    }
}

// A title's words: each between spaces, and a hyphenated one's parts after it.
std::vector<std::string_view> Words(std::string_view title) {
    std::vector<std::string_view> spaced, words;
    Split(title, ' ', spaced);
    for (std::string_view word : spaced) {
        words.push_back(word);
        // "x-y z" yields "x-y", "x", "y" and "z", so a hyphenated word matches whole or by either
        // part.
        if (word.find('-') != std::string_view::npos) Split(word, '-', words);
    }
    return words;
}

template <typename Test>
std::vector<std::string_view> TitlesWhere(Test test) {
    std::vector<std::string_view> titles;
    for (std::string_view title : kClassTitles) {
        const std::vector<std::string_view> words = Words(title);
        // any_of adds a title once however many of its words pass, so the result's size counts
        // titles, not words.
        if (std::any_of(words.begin(), words.end(), test)) titles.push_back(title);
    }
    return titles;
}

// The built-in titles whose own words (of `renames`) pass `test`.
template <typename Test>
std::vector<std::string_view> RenamedWhere(std::span<const ClassRename> renames, Test test) {
    std::vector<std::string_view> titles;
    for (const ClassRename& rename : renames) {
        const std::vector<std::string_view> words = Words(rename.own);
        // Two renames may lead to the same title; listing it twice would turn a clear match into
        // an ambiguous one.
        if (std::any_of(words.begin(), words.end(), test) &&
            std::find(titles.begin(), titles.end(), rename.title) == titles.end())
            titles.push_back(rename.title);
    }
    return titles;
}

}  // namespace

std::span<const std::string_view> MonsterClassTitles() {
    return kClassTitles;
}

ClassMatch FindMonsterClass(std::string_view name) {
    // An empty name would be the start of every word and match all titles.
    if (name.empty()) return {};
    for (std::string_view title : kClassTitles) {
        if (SameIgnoringCase(title, name)) return {ClassMatch::found, {title}};
    }
    std::vector<std::string_view> titles =
        TitlesWhere([&](std::string_view word) { return SameIgnoringCase(word, name); });
    // Starts count only when no whole word matched, so a complete word is not made ambiguous by
    // longer words that begin with it.
    if (titles.empty()) {
        titles = TitlesWhere([&](std::string_view word) { return StartsWith(word, name); });
    }
    if (titles.empty()) return {};
    return {titles.size() == 1 ? ClassMatch::found : ClassMatch::ambiguous, std::move(titles)};
}

ClassMatch FindMonsterClass(std::string_view name, std::span<const ClassRename> renames) {
    ClassMatch match = FindMonsterClass(name);
    // Built-in titles win: an ambiguous built-in match is returned as it is, without a look at the
    // renames.
    if (match.result != ClassMatch::unknown || name.empty()) return match;
    for (const ClassRename& rename : renames) {
        if (SameIgnoringCase(rename.own, name)) return {ClassMatch::found, {rename.title}};
    }
    std::vector<std::string_view> titles =
        RenamedWhere(renames, [&](std::string_view word) { return SameIgnoringCase(word, name); });
    if (titles.empty()) {
        titles =
            RenamedWhere(renames, [&](std::string_view word) { return StartsWith(word, name); });
    }
    if (titles.empty()) return {};
    return {titles.size() == 1 ? ClassMatch::found : ClassMatch::ambiguous, std::move(titles)};
}

std::vector<std::string> ClassWords() {
    std::vector<std::string> words;
    for (std::string_view title : kClassTitles) {
        for (std::string_view word : Words(title)) {
            std::string lower = AsciiLower(word);
            // A word shared by two titles is left out, since FindMonsterClass would call it
            // ambiguous. The find below drops a word repeated within one title.
            const bool unique = TitlesWhere([&](std::string_view w) {
                                    return SameIgnoringCase(w, lower);
                                }).size() == 1;
            if (unique && std::find(words.begin(), words.end(), lower) == words.end()) {
                words.push_back(std::move(lower));
            }
        }
    }
    return words;
}

}  // namespace host
