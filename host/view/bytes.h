// Tests on eight bytes at once, for the scans of texts that the view and the formats make per
// character: whether a word holds a byte below, above or equal to a value. Exact for any word;
// `n` must be at most 128. Pure; any thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace host::bytes {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// The eight bytes at `p` as one word.
inline std::uint64_t Load(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Non-zero when a byte of `word` is below `n`.
constexpr std::uint64_t AnyBelow(std::uint64_t word, unsigned n) {
    return (word - kOnes * n) & ~word & kHighs;
}

// Non-zero when a byte of `word` is above `n` (n < 128).
constexpr std::uint64_t AnyAbove(std::uint64_t word, unsigned n) {
    return ((word + kOnes * (127 - n)) | word) & kHighs;
}

// Non-zero when a byte of `word` equals `c`.
constexpr std::uint64_t AnyEqual(std::uint64_t word, unsigned char c) {
    return AnyBelow(word ^ (kOnes * c), 1);
}

// Non-zero when a byte of `word` is not printable ASCII (0x20 to 0x7E).
constexpr std::uint64_t AnyUnprintable(std::uint64_t word) {
    return AnyBelow(word, 0x20) | AnyAbove(word, 0x7E);
}

}  // namespace host::bytes
