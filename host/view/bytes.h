// Tests on eight bytes at once, for the scans of texts that the view and the formats make per
// character: whether a word holds a byte below, above or equal to a value. Exact for any word;
// `n` must be at most 128. Pure; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

// 0x80 in exactly the bytes of `word` that equal `c`, 0 in every other bit.
constexpr std::uint64_t EqualMask(std::uint64_t word, unsigned char c) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t x = word ^ (kOnes * c);
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The number of UTF-8 continuation bytes (10xxxxxx) in `word`.
constexpr std::size_t Continuations(std::uint64_t word) {
    // One bit a byte, summed into the top byte by the multiplication.
    return static_cast<std::size_t>((((word & ~(word << 1) & kHighs) >> 7) * kOnes) >> 56);
}

// Non-zero when a byte of `word` is not printable ASCII (0x20 to 0x7E).
constexpr std::uint64_t AnyUnprintable(std::uint64_t word) {
    return AnyBelow(word, 0x20) | AnyAbove(word, 0x7E);
}

}  // namespace host::bytes
