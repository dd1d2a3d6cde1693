// Tests on eight bytes at once, for the scans of texts that the view and the formats make per
// character: whether a word holds a byte below, above or equal to a value (exact for any word;
// `n` must be at most 128), and byte-class tables, which tell the few bytes that a format
// treats apart (escapes, quotes) from those that stand for themselves. Pure; any thread.
#pragma once

#include <array>
#include <cstddef>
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

// A class for every byte value: 0 for a byte that stands for itself, else the bits that say
// what the scan that uses the table does with it.
using Classes = std::array<std::uint8_t, 256>;

// `classes` with bit `bit` set for every byte of `set`.
constexpr Classes WithClass(Classes classes, std::string_view set, std::uint8_t bit) {
    for (char c : set)
        classes[static_cast<unsigned char>(c)] |= bit;
    return classes;
}

// `classes` with bit `bit` set for the bytes from `first` to `last`.
constexpr Classes WithRange(Classes classes, unsigned char first, unsigned char last,
                            std::uint8_t bit) {
    for (unsigned c = first; c <= last; ++c)
        classes[c] |= bit;
    return classes;
}

// The classes of the eight bytes at `p`, or-ed: a load of the table each, no branch.
inline std::uint8_t ClassesOf8(const unsigned char* p, const Classes& classes) {
    return static_cast<std::uint8_t>(classes[p[0]] | classes[p[1]] | classes[p[2]] | classes[p[3]] |
                                     classes[p[4]] | classes[p[5]] | classes[p[6]] | classes[p[7]]);
}

// Where the first byte of `text` at or after `from` whose class is not 0 stands; text.size()
// where none is.
inline std::size_t FindClass(std::string_view text, std::size_t from, const Classes& classes) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = from;
    while (i + 8 <= n && ClassesOf8(p + i, classes) == 0)
        i += 8;
    for (; i < n; ++i)
        if (classes[p[i]] != 0) return i;
    return n;
}

// The classes of every byte of `text`, or-ed.
inline std::uint8_t ClassesIn(std::string_view text, const Classes& classes) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size();
    std::uint8_t found = 0;
    for (; n >= 8; p += 8, n -= 8)
        found |= ClassesOf8(p, classes);
    for (; n > 0; ++p, --n)
        found |= classes[*p];
    return found;
}

}  // namespace host::bytes
