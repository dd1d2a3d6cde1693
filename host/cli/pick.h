// One character named by where it comes from: "monster:7:3" is #3 of seed 7 rolled as a monster,
// "human:11:1:5:-2" #1 of seed 11 with the host inputs bonus_input_a 5 and bonus_input_b -2.
// The same text in `varns-roll pick`, in `--keep` and in the address of varns-roll serve's set,
// so the one gives the other back on any machine with the same rules. Pure functions; any
// thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/catalog/kinds.h"

namespace host {

struct Pick {
    Kind kind = kDefaultKind;
    std::uint32_t seed = 0;
    long long index = 1;  // the index-th roll of the seed's stream, 1 to kMaxStreamIndex
    int bonus_a = 0;
    int bonus_b = 0;

    bool operator==(const Pick&) const = default;
};

// The last roll of a seed's stream that anything names: a pick's index, and the most that -n and
// --index take on the command line and n and index in serve's query.
constexpr long long kMaxStreamIndex = 100000000;
constexpr std::size_t kMaxPicks = 100;  // characters one set holds

// Parses "KIND:SEED:INDEX" or "KIND:SEED:INDEX:A:B". False, with `error`, for anything else.
bool ParsePick(std::string_view text, Pick& pick, std::string& error);

// Parses picks separated by spaces (one or more); an empty text gives none.
bool ParsePicks(std::string_view text, std::vector<Pick>& picks, std::string& error);

// The canonical text of `pick`: the inputs only where one is not 0.
std::string PickText(const Pick& pick);

// The canonical texts of `picks`, separated by one space.
std::string PicksText(const std::vector<Pick>& picks);

}  // namespace host
