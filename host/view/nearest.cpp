#include "host/view/nearest.h"

#include <algorithm>
#include <vector>

#include "host/catalog/words.h"

namespace host {
namespace {

// `word`'s bytes appear in `candidate` in order, both starting with the same byte.
bool IsAbbreviation(std::string_view word, std::string_view candidate) {
    if (word.empty() || candidate.empty() || AsciiLower(word[0]) != AsciiLower(candidate[0])) {
        return false;
    }
    std::size_t at = 0;
    for (char c : candidate) {
        if (at < word.size() && AsciiLower(word[at]) == AsciiLower(c)) ++at;
    }
    return at == word.size();
}

// Edits allowed for a word of this length to count as a typo.
std::size_t AllowedEdits(std::size_t length) {
    return std::max<std::size_t>(1, (length + 1) / 3);
}

// Of the candidates, the nearest near one.
template <typename Candidates>
std::optional<std::string_view> Nearest(std::string_view word, const Candidates& candidates) {
    std::optional<std::string_view> best;
    std::size_t best_cost = 0;
    if (word.empty()) return best;
    for (std::string_view candidate : candidates) {
        std::size_t distance = EditDistance(word, candidate);
        bool near = distance <= AllowedEdits(word.size()) ||
                    (word.size() >= 3 && IsAbbreviation(word, candidate));
        if (near && (!best || distance < best_cost)) {
            best = candidate;
            best_cost = distance;
        }
    }
    return best;
}

}  // namespace

std::size_t EditDistance(std::string_view a, std::string_view b) {
    // Optimal string alignment over three rows: the one before last, the last and this one.
    std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        last[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t replace = AsciiLower(a[i - 1]) == AsciiLower(b[j - 1]) ? 0 : 1;
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + replace});
            if (i > 1 && j > 1 && AsciiLower(a[i - 1]) == AsciiLower(b[j - 2]) &&
                AsciiLower(a[i - 2]) == AsciiLower(b[j - 1])) {
                row[j] = std::min(row[j], before[j - 2] + 1);
            }
        }
        std::swap(before, last);
        std::swap(last, row);
    }
    return last[b.size()];
}

std::optional<std::string_view> NearestWord(std::string_view word,
                                            std::span<const std::string_view> candidates) {
    return Nearest(word, candidates);
}

std::optional<std::string_view> NearestWord(std::string_view word,
                                            std::span<const std::string> candidates) {
    return Nearest(word, candidates);
}

}  // namespace host
