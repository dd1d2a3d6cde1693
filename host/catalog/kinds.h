// The three kinds of character that varns-roll rolls (vocabulary/kinds.h), as the command line,
// serve's query and form, the completions and the tests name them. Plain constants; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/catalog/words.h"
#include "vocabulary/kinds.h"

namespace host {

// The kinds and their rows, in Kind order (vocabulary/kinds.h).
using vocabulary::Kind;
using vocabulary::KindRow;
using vocabulary::kKindRows;

// Every kind, in Kind order (KindName and KindTitle index the rows by it).
inline constexpr auto kKinds = [] {
    std::array<Kind, kKindRows.size()> kinds{};
    for (std::size_t i = 0; i < kinds.size(); ++i)
        kinds[i] = kKindRows[i].kind;
    return kinds;
}();

// What a command line or a query without a kind rolls.
inline constexpr Kind kDefaultKind = Kind::monster;

// "human", "predator", "monster": the names the command line takes and outputs show.
constexpr std::string_view KindName(Kind kind) {
    return kKindRows[static_cast<std::size_t>(kind)].name;
}

// The title a character of `kind` shows when its generator leaves the class name empty.
constexpr std::string_view KindTitle(Kind kind) {
    return kKindRows[static_cast<std::size_t>(kind)].title;
}

// The kind named `name` exactly, or none.
constexpr std::optional<Kind> FindKind(std::string_view name) {
    for (const KindRow& row : kKindRows) {
        if (row.name == name) return row.kind;
    }
    return std::nullopt;
}

// "human, predator or monster": the kinds as a message offers them.
inline std::string KindChoices() {
    return NameChoices(kKindRows);
}

}  // namespace host
