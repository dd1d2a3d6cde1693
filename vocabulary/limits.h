// The limits the plug-in, the stand-in Common and varns-roll share: how often a draw-again loop
// draws, how many rows a table holds and how much a row weighs, and the bytes of an entry's
// fields. Plain constants; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vocabulary {

// Redraws: at most this many draws of a pair or set; the last draw stands when none passed.
inline constexpr int kMaxDraws = 1000;

// The most rows a table has (a d1000 table of one face a row), and the most weight a row has,
// so that a table's total stays below 2^32.
inline constexpr std::size_t kMaxRows = 1000;
inline constexpr std::uint32_t kMaxWeight = 1000000;
static_assert(std::uint64_t{kMaxRows} * kMaxWeight < (std::uint64_t{1} << 32));

// An entry's title and text fields, each with its NUL (SpecData in <varnsgen/record.h>).
inline constexpr std::size_t kTitleField = 16;
inline constexpr std::size_t kTextField = 256;

}  // namespace vocabulary
