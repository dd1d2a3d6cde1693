// The sizes the HTML cards print at and the papers they print on: the catalog's one list of
// each, which the command line (--card, --paper), --help, the completions, serve's query and
// form, and the html format read. Plain constants; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/catalog/words.h"

namespace host {

enum class CardSize { flow, poker, index3x5, index4x6 };
enum class Paper { a4, letter };

struct CardSizeRow {
    CardSize size;
    std::string_view name;   // what --card and serve's `card` take
    std::string_view about;  // a few words for --help and the form
    double width_in;         // the card's width and height in inches; 0 for flow
    double height_in;
};

// In CardSize order; the default first.
inline constexpr std::array<CardSizeRow, 4> kCardSizes = {{
    {CardSize::flow, "flow", "cards as long as their text, flowing over the pages", 0, 0},
    {CardSize::poker, "poker", "poker cards, 2.5 x 3.5 in", 2.5, 3.5},
    {CardSize::index3x5, "index3x5", "index cards, 5 x 3 in", 5, 3},
    {CardSize::index4x6, "index4x6", "index cards, 6 x 4 in", 6, 4},
}};

struct PaperRow {
    Paper paper;
    std::string_view name;  // what --paper and serve's `paper` take
    std::string_view css;   // the size as CSS's @page takes it
    double width_mm;
    double height_mm;
};

// In Paper order; the default first.
inline constexpr std::array<PaperRow, 2> kPapers = {{
    {Paper::a4, "a4", "A4", 210, 297},
    {Paper::letter, "letter", "letter", 215.9, 279.4},
}};

inline constexpr CardSize kDefaultCardSize = CardSize::flow;
inline constexpr Paper kDefaultPaper = Paper::a4;

constexpr const CardSizeRow& CardSizeOf(CardSize size) {
    return kCardSizes[static_cast<std::size_t>(size)];
}
constexpr const PaperRow& PaperOf(Paper paper) {
    return kPapers[static_cast<std::size_t>(paper)];
}

constexpr std::optional<CardSize> FindCardSize(std::string_view name) {
    for (const CardSizeRow& row : kCardSizes)
        if (row.name == name) return row.size;
    return std::nullopt;
}
constexpr std::optional<Paper> FindPaper(std::string_view name) {
    for (const PaperRow& row : kPapers)
        if (row.name == name) return row.paper;
    return std::nullopt;
}

}  // namespace host
