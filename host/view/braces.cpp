/*
 * Cuts a text into literal runs, names and dice formulas in one pass from left to right.
 * ParseBraces finds where each brace text ends and hands a closed one to BracedPiece, which tries
 * it as dice first and then as a name. A fault does not stop the pass: it is recorded on its
 * piece, for FirstFault to find and BraceFaultText to word afterwards. ParseDice leaves its fault
 * at none for text that is no formula, and only such text goes on to the name lookup.
 */
#include "host/view/braces.h"

#include <cstdint>
#include <limits>

namespace host {

namespace {

// Reads decimal digits at `at`, saturating well above every bound; false when there are none.
bool ReadNumber(std::string_view s, std::size_t& at, std::int64_t& value) {
    const std::size_t start = at;
    value = 0;
    // Past 2^40 the value stops growing, so no digit run can overflow it, but the digits are still
    // consumed and `at` ends behind the whole number.
    for (; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at)
        value = value > (std::int64_t{1} << 40) ? value : value * 10 + (s[at] - '0');
    return at > start;
}

// Count and faces are checked first, which keeps their product at 100000 or less; the 64-bit sums
// then cannot overflow even with a saturated `add`.
BraceFault DiceBounds(std::int64_t count, std::int64_t faces, std::int64_t add) {
    if (count < 1 || count > kMaxDice) return BraceFault::dice_count;
    if (faces < 1 || faces > kMaxFaces) return BraceFault::dice_faces;
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    if (count + add < lowest || count * faces + add > highest) return BraceFault::dice_total;
    return BraceFault::none;
}

Piece Literal(std::string_view text, std::size_t offset, BraceFault fault = BraceFault::none) {
    Piece piece;
    piece.text = text;
    piece.offset = offset;
    piece.fault = fault;
    return piece;
}

// The piece of the brace text `inner` (between braces at `offset`, which is the '{').
Piece BracedPiece(std::string_view braced, std::size_t offset, const BraceRules& rules) {
    const std::string_view inner = braced.substr(1, braced.size() - 2);
    // Starts as the literal with its braces, so each early return below only has to set the fault.
    Piece piece = Literal(braced, offset);
    BraceFault fault = BraceFault::none;
    if (const std::optional<Dice> dice = ParseDice(inner, fault)) {
        if (!rules.dice) {
            piece.fault = BraceFault::dice_here;
            return piece;
        }
        piece.kind = PieceKind::dice;
        piece.text = inner;
        piece.dice = *dice;
        return piece;
    }
    // A formula out of bounds is not looked up as a name: "{0d6}" gives dice_count where dice are
    // allowed, dice_here elsewhere.
    if (fault != BraceFault::none) {
        piece.fault = rules.dice ? fault : BraceFault::dice_here;
        return piece;
    }
    // Calling an empty std::function would throw, so a null lookup is tested first.
    const std::optional<std::size_t> id =
        rules.lookup && !inner.empty() ? rules.lookup(inner) : std::nullopt;
    if (!id) {
        piece.fault = BraceFault::unknown_name;
        return piece;
    }
    piece.kind = PieceKind::name;
    piece.text = inner;
    piece.id = *id;
    return piece;
}

}  // namespace

std::optional<Dice> ParseDice(std::string_view formula, BraceFault& fault) {
    fault = BraceFault::none;
    std::size_t at = 0;
    std::int64_t count = 1;
    std::int64_t faces = 0;
    std::int64_t add = 0;
    // ReadNumber sets count to 0 when it finds no digits, so "d6" needs its 1 put back; "0d6"
    // keeps the 0 and fails the bounds.
    if (!ReadNumber(formula, at, count)) count = 1;
    if (at >= formula.size() || formula[at] != 'd') return std::nullopt;
    ++at;
    if (!ReadNumber(formula, at, faces)) return std::nullopt;
    if (at < formula.size()) {
        const char sign = formula[at++];
        // ReadNumber must run before the end test because it moves `at`: "2d6+1x" stops at the 'x'
        // and is no formula.
        if ((sign != '+' && sign != '-') || !ReadNumber(formula, at, add) || at != formula.size())
            return std::nullopt;
        if (sign == '-') add = -add;
    }
    fault = DiceBounds(count, faces, add);
    if (fault != BraceFault::none) return std::nullopt;
    return Dice{.count = static_cast<int>(count),
                .faces = static_cast<int>(faces),
                .add = static_cast<int>(add)};
}

std::vector<Piece> ParseBraces(std::string_view text, const BraceRules& rules) {
    std::vector<Piece> pieces;
    std::size_t literal = 0;  // where the literal run in progress starts
    const auto flush = [&](std::size_t end) {
        if (end > literal) pieces.push_back(Literal(text.substr(literal, end - literal), literal));
    };
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c != '{' && c != '}') {
            ++at;
            continue;
        }
        flush(at);
        // Pairs are taken from the left, before a brace can open or close anything: "{{{x}" is a
        // literal "{" and then {x}.
        const bool doubled = at + 1 < text.size() && text[at + 1] == c;
        if (doubled) {
            pieces.push_back(Literal(text.substr(at, 1), at));
            at += 2;
        } else if (c == '}') {
            pieces.push_back(Literal(text.substr(at, 1), at, BraceFault::stray_close));
            at += 1;
        } else {
            // Stopping at either brace rules out nesting: "{a{b}" gives "{a" as unclosed, and the
            // pass resumes at the second '{' to read {b}.
            const std::size_t close = text.find_first_of("{}", at + 1);
            if (close == std::string_view::npos || text[close] == '{') {
                const std::size_t end = close == std::string_view::npos ? text.size() : close;
                pieces.push_back(Literal(text.substr(at, end - at), at, BraceFault::unclosed));
                at = end;
            } else {
                pieces.push_back(BracedPiece(text.substr(at, close + 1 - at), at, rules));
                at = close + 1;
            }
        }
        // Without this the next flush would emit the brace text a second time.
        literal = at;
    }
    flush(at);
    return pieces;
}

// The pointer is into `pieces` and lasts only as long as the vector stays unchanged.
const Piece* FirstFault(const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces)
        if (piece.fault != BraceFault::none) return &piece;
    return nullptr;
}

// The dice limits are spelled out in the messages, so a change to kMaxDice or kMaxFaces must be
// made here too.
std::string_view BraceFaultText(BraceFault fault) {
    switch (fault) {
        case BraceFault::none:
            return "";
        case BraceFault::unclosed:
            return "a '{' is not closed (write {{ for a brace of its own)";
        case BraceFault::stray_close:
            return "a '}' closes nothing (write }} for a brace of its own)";
        case BraceFault::unknown_name:
            return "names nothing known";
        case BraceFault::dice_here:
            return "dice are rolled only in detail tables";
        case BraceFault::dice_count:
            return "dice: from 1 to 100 dice";
        case BraceFault::dice_faces:
            return "dice: from 1 to 1000 faces";
        case BraceFault::dice_total:
            return "dice: every total must lie within -2147483648 to 2147483647";
    }
    return "";
}

std::string DiceFormula(const Dice& dice) {
    std::string formula = std::to_string(dice.count);
    formula += 'd';
    formula += std::to_string(dice.faces);
    if (dice.add > 0) formula += '+';
    // A negative number brings its own '-', so only '+' is added by hand: 2d6 with -1 gives
    // "2d6-1".
    if (dice.add != 0) formula += std::to_string(dice.add);
    return formula;
}

}  // namespace host
