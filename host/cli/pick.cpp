/*
 * Converts between picks and their colon-separated text, in both directions. ParsePicks splits a
 * set at spaces and hands each item to ParsePick, which splits it at colons and checks the fields
 * from left to right. Both return false at the first problem, with the user's text quoted in a bad
 * pick's message. PicksText and PickText write the form that the parsers read back.
 */
#include "host/cli/pick.h"

#include <fmt/format.h>

#include <array>
#include <limits>
#include <optional>

#include "host/catalog/words.h"
#include "host/cli/decimal.h"
#include "host/view/nearest.h"
#include "host/view/text.h"  // UserText

namespace host {
namespace {

// The parts are views into `text`, so its characters must outlive them. There is always at least
// one part: "" gives one empty part, and "a::b" gives "a", "" and "b".
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// The message for a pick whose kind is none, with the nearest kind where one is near.
std::string UnknownKind(std::string_view pick, std::string_view kind) {
    std::array<std::string_view, kKindRows.size()> names;
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = kKindRows[i].name;
    if (const auto nearest = NearestWord(kind, names))
        return fmt::format("'{}': unknown kind '{}': did you mean {}?", UserText(pick),
                           UserText(kind), *nearest);
    return fmt::format("'{}': unknown kind '{}': choose {}", UserText(pick), UserText(kind),
                       KindChoices());
}

}  // namespace

bool ParsePick(std::string_view text, Pick& pick, std::string& error) {
    const std::vector<std::string_view> parts = Split(text, ':');
    // The bonus inputs come as a pair, so four parts are refused.
    if (parts.size() != 3 && parts.size() != 5) {
        error = fmt::format("'{}' names no character: give KIND:SEED:INDEX or KIND:SEED:INDEX:A:B",
                            UserText(text));
        return false;
    }
    const std::optional<Kind> kind = FindKind(AsciiLower(parts[0]));
    if (!kind) {
        error = UnknownKind(text, parts[0]);
        return false;
    }
    pick.kind = *kind;
    constexpr int kIntMin = std::numeric_limits<int>::min();
    constexpr int kIntMax = std::numeric_limits<int>::max();
    std::string why;
    // && stops at the first bad field, so `why` is about that one; the fields before it are
    // already stored in `pick`.
    const bool ok =
        ParseDecimal<std::uint32_t>("seed", parts[1], 0, std::numeric_limits<std::uint32_t>::max(),
                                    pick.seed, why) &&
        ParseDecimal<long long>("index", parts[2], 1, kMaxStreamIndex, pick.index, why) &&
        (parts.size() == 3 ||
         (ParseDecimal<int>("bonus_input_a", parts[3], kIntMin, kIntMax, pick.bonus_a, why) &&
          ParseDecimal<int>("bonus_input_b", parts[4], kIntMin, kIntMax, pick.bonus_b, why)));
    // Clears bonuses left in a `pick` that the caller reuses.
    if (parts.size() == 3) pick.bonus_a = pick.bonus_b = 0;
    if (!ok) error = fmt::format("'{}': {}", UserText(text), why);
    return ok;
}

bool ParsePicks(std::string_view text, std::vector<Pick>& picks, std::string& error) {
    for (std::string_view item : Split(text, ' ')) {
        // Skips what leading, trailing and doubled spaces leave, and the single empty part of an
        // empty text.
        if (item.empty()) continue;
        // Picks already in the vector count too, since it is not cleared here.
        if (picks.size() == kMaxPicks) {
            error = fmt::format("more than {} characters in one set", kMaxPicks);
            return false;
        }
        Pick pick;
        if (!ParsePick(item, pick, error)) return false;
        picks.push_back(pick);
    }
    return true;
}

std::string PickText(const Pick& pick) {
    std::string text = fmt::format("{}:{}:{}", KindName(pick.kind), pick.seed, pick.index);
    // One nonzero input writes both, as in "human:11:1:0:-2".
    if (pick.bonus_a != 0 || pick.bonus_b != 0)
        fmt::format_to(std::back_inserter(text), ":{}:{}", pick.bonus_a, pick.bonus_b);
    return text;
}

std::string PicksText(const std::vector<Pick>& picks) {
    std::string text;
    for (const Pick& pick : picks) {
        if (!text.empty()) text += ' ';
        text += PickText(pick);
    }
    return text;
}

}  // namespace host
