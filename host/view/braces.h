// The brace grammar of the texts a rules file writes with holes in them: the labels' patterns
// ("{attribute_1} bonus") and the rows of detail tables ("{1d6} silver in a {container}").
//
//   {NAME}    a known name (a label key, a detail table), as the caller's lookup knows it
//   {NdM+K}   dice: N dice of M faces (N omitted: 1), plus or minus K (omitted: 0); only where
//             the caller allows dice (details), at most kMaxDice dice of kMaxFaces faces, every
//             total within int32
//   {{ }}     a literal brace each
//
// Any other brace text is literal, and its piece says why (`fault`): the labels show it as it
// stands with a notice, a detail row refuses it. Parsing is pure and allocates only the piece
// list; pieces view the parsed text, which must outlive them. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

constexpr int kMaxDice = 100;
constexpr int kMaxFaces = 1000;

// NdM+K. Every total from count + add to count * faces + add fits an int32.
struct Dice {
    int count = 1;
    int faces = 1;
    int add = 0;
    std::int32_t Lowest() const { return count + add; }
    std::int32_t Highest() const { return count * faces + add; }
    bool operator==(const Dice&) const = default;
};

// Why a brace text is literal.
enum class BraceFault {
    none,
    unclosed,      // a '{' with no '}' before the text's end or the next '{'
    stray_close,   // a '}' that closes nothing and is not doubled
    unknown_name,  // {NAME} that the lookup does not know (an empty name too)
    dice_here,     // {NdM+K} where the caller takes no dice
    dice_count,    // more than kMaxDice dice, or none
    dice_faces,    // more than kMaxFaces faces, or none
    dice_total,    // a total outside int32
};

enum class PieceKind { literal, name, dice };

struct Piece {
    PieceKind kind = PieceKind::literal;
    // literal: the text to show ("{{" gives "{"; a faulty brace text gives itself, braces and
    // all); name: the name between the braces; dice: the formula between them.
    std::string_view text;
    std::size_t offset = 0;               // where the piece starts in the parsed text, in bytes
    std::size_t id = 0;                   // name: what the lookup gave for it
    Dice dice;                            // dice
    BraceFault fault = BraceFault::none;  // literal: why brace text is literal
};

// The caller's names: the id of a known name, or none.
using NameLookup = std::function<std::optional<std::size_t>(std::string_view name)>;

struct BraceRules {
    NameLookup lookup;  // null: no name is known
    bool dice = false;  // whether {NdM+K} is dice here
};

// `text` as pieces, in text order. A run of literal text is one piece up to the next brace; a
// doubled brace is a piece of its own (its first byte).
std::vector<Piece> ParseBraces(std::string_view text, const BraceRules& rules);

// The first faulty piece, or null.
const Piece* FirstFault(const std::vector<Piece>& pieces);

// A dice formula on its own, "NdM+K", "NdM-K", "dM" (also the die of a detail table): the dice,
// or the fault (never none) when it is one but out of bounds; nullopt with `fault` none when it
// is no formula at all.
std::optional<Dice> ParseDice(std::string_view formula, BraceFault& fault);

// What `fault` means, for a message: "a '{' is not closed (write {{ for a brace)".
std::string_view BraceFaultText(BraceFault fault);

// `dice` written back as a formula: "2d6+1", "d100" stays "1d100".
std::string DiceFormula(const Dice& dice);

}  // namespace host
