// The brace grammar shared by the labels' patterns and the detail tables' rows.
#include "host/view/braces.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using host::BraceFault;
using host::BraceRules;
using host::Dice;
using host::ParseBraces;
using host::Piece;
using host::PieceKind;

// Known names: "colour" is 0, "attribute_1" is 7.
std::optional<std::size_t> Known(std::string_view name) {
    // Id 0 is a real answer, distinct from nullopt, so a parser that tested the id's value and not
    // its presence would fail the "colour" cases. The gap up to 7 shows that the id comes from the
    // lookup and not from counting names.
    if (name == "colour") return 0;
    if (name == "attribute_1") return 7;
    return std::nullopt;
}

// The pieces as one line each: "L'text'@0", "N'colour'#0@3", "D'2d6+1'@4", "L'{x'!unclosed@0".
std::string Show(const std::vector<Piece>& pieces) {
    // Indexed by the numeric value of BraceFault, so the order must follow the enumerators, with
    // the empty string for none. A new enumerator needs its entry here, or the index below points
    // at the wrong text or past the end.
    static constexpr std::string_view kFaults[] = {
        "",           "!unclosed",   "!stray_close", "!unknown_name",
        "!dice_here", "!dice_count", "!dice_faces",  "!dice_total"};
    std::string out;
    for (const Piece& piece : pieces) {
        if (!out.empty()) out += ' ';
        switch (piece.kind) {
            case PieceKind::literal:
                // Only literal pieces print their fault; one set on a name or dice piece would not
                // show in the comparison.
                out += "L'" + std::string(piece.text) + "'" +
                       std::string(kFaults[static_cast<int>(piece.fault)]);
                break;
            case PieceKind::name:
                out += "N'" + std::string(piece.text) + "'#" + std::to_string(piece.id);
                break;
            case PieceKind::dice:
                // Dice print as the parsed formula and not as the source text, which is why
                // "{d100}" is expected as 1d100.
                out += "D'" + host::DiceFormula(piece.dice) + "'";
                break;
        }
        out += "@" + std::to_string(piece.offset);
    }
    return out;
}

// One row of the table below: the input, whether dice are allowed, and the expected output of
// Show.
struct BraceCase {
    std::string_view text;
    bool dice;
    std::string_view pieces;
};

// Offsets count bytes in the source text. In "{{{colour}}}" the first two braces give a literal at
// 0, the name's own brace opens at 2 and its eight bytes end at 10, where the last pair gives the
// closing literal. An opening brace inside an unfinished one ends it: "{a{colour}" keeps "{a" as
// unclosed and still finds the name.
TEST(Braces, ParsesNamesDiceAndLiteralBracesWithOffsets) {
    // The dice_total rows sit at the edges of a 32-bit int: 1d6+2147483641 can reach 2147483647
    // and passes, while one more is refused; 1d1-2147483650 would come to -2147483649. Where dice
    // are not allowed, "{1000d6}" reports dice_here although its count is out of bounds too.
    const BraceCase cases[] = {
        {"", true, ""},
        {"plain words", true, "L'plain words'@0"},
        {"{attribute_1} bonus", false, "N'attribute_1'#7@0 L' bonus'@13"},
        {"a {colour} cloak", true, "L'a '@0 N'colour'#0@2 L' cloak'@10"},
        {"{colour}{colour}", true, "N'colour'#0@0 N'colour'#0@8"},
        // Doubled braces are one literal brace each, also around a name.
        {"{{colour}}", true, "L'{'@0 L'colour'@2 L'}'@8"},
        {"a {{b}} c", false, "L'a '@0 L'{'@2 L'b'@4 L'}'@5 L' c'@7"},
        {"{{{colour}}}", true, "L'{'@0 N'colour'#0@2 L'}'@10"},
        // Dice, only where the caller takes them.
        {"{1d6} silver", true, "D'1d6'@0 L' silver'@5"},
        {"{d100}", true, "D'1d100'@0"},
        {"{2d6+3}{3d4-2}", true, "D'2d6+3'@0 D'3d4-2'@7"},
        {"{1d6} silver", false, "L'{1d6}'!dice_here@0 L' silver'@5"},
        {"{1000d6}", false, "L'{1000d6}'!dice_here@0"},
        // Dice out of bounds.
        {"{101d6}", true, "L'{101d6}'!dice_count@0"},
        {"{0d6}", true, "L'{0d6}'!dice_count@0"},
        {"{1d1001}", true, "L'{1d1001}'!dice_faces@0"},
        {"{1d0}", true, "L'{1d0}'!dice_faces@0"},
        {"{1d6+2147483642}", true, "L'{1d6+2147483642}'!dice_total@0"},
        {"{1d6+2147483641}", true, "D'1d6+2147483641'@0"},
        {"{1d1-2147483650}", true, "L'{1d1-2147483650}'!dice_total@0"},
        {"{1d6+99999999999999999999}", true, "L'{1d6+99999999999999999999}'!dice_total@0"},
        // Almost dice is a name, and unknown.
        {"{d}", true, "L'{d}'!unknown_name@0"},
        {"{2d6+}", true, "L'{2d6+}'!unknown_name@0"},
        {"{2d6 }", true, "L'{2d6 }'!unknown_name@0"},
        {"{D6}", true, "L'{D6}'!unknown_name@0"},
        // Other brace text is literal, with its reason.
        {"{}", true, "L'{}'!unknown_name@0"},
        {"{Colour}", true, "L'{Colour}'!unknown_name@0"},
        {"{colour", true, "L'{colour'!unclosed@0"},
        {"x{", true, "L'x'@0 L'{'!unclosed@1"},
        {"{a{colour}", true, "L'{a'!unclosed@0 N'colour'#0@2"},
        {"a}b", true, "L'a'@0 L'}'!stray_close@1 L'b'@2"},
        {"}}}", true, "L'}'@0 L'}'!stray_close@2"},
        // Bytes are bytes: UTF-8 around braces keeps its offsets.
        {"\xC3\xA9{colour}", true, "L'\xC3\xA9'@0 N'colour'#0@2"},
    };
    // Both rule sets share the lookup, so a different result for the same text can come only from
    // the dice flag.
    const BraceRules with_dice{.lookup = Known, .dice = true};
    const BraceRules without_dice{.lookup = Known, .dice = false};
    for (const BraceCase& c : cases)
        EXPECT_EQ(Show(ParseBraces(c.text, c.dice ? with_dice : without_dice)), c.pieces) << c.text;
}

TEST(Braces, WithoutALookupNoNameIsKnown) {
    // Default rules carry no lookup, and the parser has to take that as "no name is known" and
    // still return the piece.
    const std::vector<Piece> pieces = ParseBraces("{colour}", {});
    // ASSERT stops the test here on a wrong count, because the lines below index pieces[0].
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].fault, BraceFault::unknown_name);
    // FirstFault points into the vector it was given, so that vector must outlive the result. The
    // next call passes a temporary, which is fine because its result is only compared with null.
    EXPECT_EQ(host::FirstFault(pieces), &pieces[0]);
    EXPECT_EQ(host::FirstFault(ParseBraces("a {{b}}", {})), nullptr);
}

TEST(Braces, DiceFormulasAlone) {
    // Shared by the calls below, so their order matters: the two checks for none hold only while
    // no earlier call has stored a reason.
    BraceFault fault = BraceFault::none;
    EXPECT_EQ(host::ParseDice("2d6", fault), (Dice{.count = 2, .faces = 6, .add = 0}));
    EXPECT_EQ(host::ParseDice("d100", fault), (Dice{.count = 1, .faces = 100, .add = 0}));
    const std::optional<Dice> dice = host::ParseDice("100d1000-7", fault);
    ASSERT_TRUE(dice);
    // 100 dice showing 1 give 100 - 7 = 93; showing 1000 they give 100000 - 7 = 99993.
    EXPECT_EQ(dice->Lowest(), 93);
    EXPECT_EQ(dice->Highest(), 99993);
    // An empty result has two meanings, told apart by fault: text that is not a dice formula
    // leaves it at none, while a well-formed formula out of bounds, such as 2d1001, names the
    // bound it breaks.
    EXPECT_FALSE(host::ParseDice("six", fault));
    EXPECT_EQ(fault, BraceFault::none);
    EXPECT_FALSE(host::ParseDice("2d6x", fault));
    EXPECT_EQ(fault, BraceFault::none);
    EXPECT_FALSE(host::ParseDice("2d1001", fault));
    EXPECT_EQ(fault, BraceFault::dice_faces);
    // The list is written by hand, so a new fault gets its text checked only once it is added
    // here.
    for (BraceFault each : {BraceFault::unclosed, BraceFault::stray_close, BraceFault::unknown_name,
                            BraceFault::dice_here, BraceFault::dice_count, BraceFault::dice_faces,
                            BraceFault::dice_total})
        EXPECT_FALSE(host::BraceFaultText(each).empty());
}

}  // namespace
