// The three kinds of character that varns-roll rolls. Plain constants; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace host {

enum class Kind { human, predator, monster };

inline constexpr std::array kKinds = {Kind::human, Kind::predator, Kind::monster};

inline constexpr std::array<std::string_view, 3> kKindNames = {"human", "predator", "monster"};
inline constexpr std::array<std::string_view, 3> kKindTitles = {"Simple Human", "Random Predator",
                                                                "Intelligent Monster"};

// "human", "predator", "monster": the names the command line takes and outputs show.
constexpr std::string_view KindName(Kind kind) {
    return kKindNames[static_cast<std::size_t>(kind)];
}

// The title a character of `kind` shows when its generator leaves the class name empty.
constexpr std::string_view KindTitle(Kind kind) {
    return kKindTitles[static_cast<std::size_t>(kind)];
}

}  // namespace host
