// The scans of texts that the view and the formats make per character. Tests on eight bytes at
// once: whether a word holds a byte below, above or equal to a value (exact for any word; `n`
// must be at most 128). Byte sets, which a scan looks for sixteen bytes at a time: the few
// bytes that a format treats apart (escapes, quotes) among those that stand for themselves;
// and byte-class tables, which tell the bytes found apart. Pure; any thread.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host::bytes {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// The eight bytes at `p` as one word.
inline std::uint64_t Load(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The last `n` bytes before `end` (0 < n < 8) in the low bytes of a word, zeros above them;
// the eight bytes before `end` must be readable. A text's tail in one load where the text is at
// least a word long; a zero byte is in no class that a scan counts.
inline std::uint64_t LoadTail(const char* end, std::size_t n) {
    return Load(end - 8) >> (8 * (8 - n));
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

// Copies `n` bytes from `from` to `to` (not overlapping) in place, without a library call: a
// short run as two overlapping halves, one of up to 64 bytes sixteen at a time, the last sixteen
// overlapping those before. Nothing outside the two ranges is read or written. The short pieces
// a format writes, each copy's size tested where it is made.
inline void Copy(char* to, const char* from, std::size_t n) {
    if (n >= 16) {
        if (n > 64) {
            std::memcpy(to, from, n);
            return;
        }
        for (std::size_t i = 0; i + 16 < n; i += 16)
            std::memcpy(to + i, from + i, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::uint64_t first, last;
        std::memcpy(&first, from, 8);
        std::memcpy(&last, from + n - 8, 8);
        std::memcpy(to, &first, 8);
        std::memcpy(to + n - 8, &last, 8);
    } else if (n >= 4) {
        std::uint32_t first, last;
        std::memcpy(&first, from, 4);
        std::memcpy(&last, from + n - 4, 4);
        std::memcpy(to, &first, 4);
        std::memcpy(to + n - 4, &last, 4);
    } else if (n > 0) {
        const char a = from[0], b = from[n / 2], c = from[n - 1];
        to[0] = a;
        to[n / 2] = b;
        to[n - 1] = c;
    }
}

// Whether `a` and `b` hold the same bytes, without a library call where they are at most 16
// bytes long (as two overlapping halves each): the short titles a view compares per note.
inline bool Same(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    if (n > 16) return std::memcmp(a.data(), b.data(), n) == 0;
    if (n >= 8)
        return (Load(a.data()) ^ Load(b.data())) == 0 &&
               (Load(a.data() + n - 8) ^ Load(b.data() + n - 8)) == 0;
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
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

// The bytes that a scan of a text looks for: every byte below `below`, each of `bytes`, and
// every byte of the runs that `runs` gives by their first and last bytes ("09az": the digits
// and the small letters). A run costs a scan about what one byte does.
struct ByteSet {
    std::string_view bytes;
    unsigned below = 0;
    std::string_view runs = {};

    constexpr bool Has(unsigned char c) const {
        for (std::size_t i = 0; i + 1 < runs.size(); i += 2) {
            if (c >= static_cast<unsigned char>(runs[i]) &&
                c <= static_cast<unsigned char>(runs[i + 1]))
                return true;
        }
        return c < below || bytes.find(static_cast<char>(c)) != std::string_view::npos;
    }
};

namespace detail {

template <const ByteSet& kSet>
constexpr std::array<bool, 256> kMembers = [] {
    std::array<bool, 256> members{};
    for (unsigned c = 0; c < 256; ++c)
        members[c] = kSet.Has(static_cast<unsigned char>(c));
    return members;
}();

// Where the first byte of `text` that `kSet` holds stands, one byte at a time.
template <const ByteSet& kSet>
std::size_t FindByByte(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (kMembers<kSet>[static_cast<unsigned char>(text[i])]) return i;
    return text.size();
}

#if defined(__SSE2__) || defined(__ARM_NEON) || defined(__wasm_simd128__)
#define HOST_BYTES_LANES 1
// Sixteen bytes, compared all at once by the vector unit; a comparison gives 0xFF in each byte
// that holds. (Where there is none, as on 32-bit x86 without SSE, a scan goes byte by byte.)
using Lanes = unsigned char __attribute__((vector_size(16)));

constexpr Lanes Splat(unsigned char c) {
    return Lanes{c, c, c, c, c, c, c, c, c, c, c, c, c, c, c, c};
}

inline Lanes LoadLanes(const char* p) {
    Lanes lanes;
    std::memcpy(&lanes, p, sizeof lanes);
    return lanes;
}

// 0xFF in each byte of `lanes` that `kSet` holds, 0 in the others.
template <const ByteSet& kSet, std::size_t... I, std::size_t... R>
inline Lanes MatchLanes(Lanes lanes, std::index_sequence<I...>, std::index_sequence<R...>) {
    Lanes found = Splat(0);
    if constexpr (kSet.below > 0)
        found |= reinterpret_cast<Lanes>(lanes < Splat(static_cast<unsigned char>(kSet.below)));
    ((found |= reinterpret_cast<Lanes>(lanes == Splat(static_cast<unsigned char>(kSet.bytes[I])))),
     ...);
    // A run from `first` to `last`: the bytes whose distance above `first` wraps to at most
    // last - first.
    ((found |= reinterpret_cast<Lanes>(
          lanes - Splat(static_cast<unsigned char>(kSet.runs[2 * R])) <=
          Splat(static_cast<unsigned char>(kSet.runs[2 * R + 1] - kSet.runs[2 * R])))),
     ...);
    return found;
}

template <const ByteSet& kSet>
inline Lanes MatchLanes(Lanes lanes) {
    return MatchLanes<kSet>(lanes, std::make_index_sequence<kSet.bytes.size()>(),
                            std::make_index_sequence<kSet.runs.size() / 2>());
}

// The place of the first byte of `found` that is not 0 (each byte is 0, 0x80 or 0xFF), or 16
// where none is: with SSE2, from the bytes' top bits in one mask.
inline std::size_t FirstLane(Lanes found) {
#if defined(__SSE2__)
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(std::bit_cast<__m128i>(found)));
    return mask != 0 ? static_cast<std::size_t>(__builtin_ctz(mask)) : 16;
#else
    std::uint64_t halves[2];
    std::memcpy(halves, &found, sizeof halves);
    if (halves[0] != 0) return static_cast<std::size_t>(__builtin_ctzll(halves[0])) / 8;
    if (halves[1] != 0) return 8 + static_cast<std::size_t>(__builtin_ctzll(halves[1])) / 8;
    return 16;
#endif
}

#endif

}  // namespace detail

// Where the first byte of the `n` bytes at `p` that is not printable ASCII (0x20 to 0x7E)
// stands, `n` where none is; `n` is a multiple of 16. Sixteen bytes at a time.
inline std::size_t FindUnprintable(const char* p, std::size_t n) {
#if defined(HOST_BYTES_LANES)
    using detail::Lanes;
    using detail::Splat;
    for (std::size_t at = 0; at < n; at += 16) {
        const Lanes lanes = detail::LoadLanes(p + at);
        const Lanes found = reinterpret_cast<Lanes>(lanes < Splat(0x20)) |
                            reinterpret_cast<Lanes>(lanes > Splat(0x7E));
        const std::size_t lane = detail::FirstLane(found);
        if (lane < 16) return at + lane;
    }
    return n;
#else
    for (std::size_t at = 0; at < n; at += 8) {
        const std::uint64_t unprintable = AnyUnprintable(Load(p + at));
        // The lowest byte marked is the first that is not printable (a mark can spill only
        // upwards).
        if (unprintable != 0)
            return at + static_cast<std::size_t>(__builtin_ctzll(unprintable)) / 8;
    }
    return n;
#endif
}

// True when the `n` bytes at `p` (at least 17) hold a byte above 0x7F or two bytes `c` in a
// row: sixteen pairs of bytes at a time, the last sixteen overlapping those before.
inline bool AnyHighOrPair(const char* p, std::size_t n, unsigned char c) {
#if defined(HOST_BYTES_LANES)
    using detail::Lanes;
    using detail::LoadLanes;
    using detail::Splat;
    Lanes found = Splat(0);
    const auto look = [&](const char* at) {
        const Lanes first = LoadLanes(at), second = LoadLanes(at + 1);
        found |= (first | second) & Splat(0x80);
        found |= reinterpret_cast<Lanes>(first == Splat(c)) &
                 reinterpret_cast<Lanes>(second == Splat(c));
    };
    std::size_t i = 0;
    for (; i + 17 <= n; i += 16)
        look(p + i);
    if (i + 1 < n) look(p + n - 17);
    return detail::FirstLane(found) < 16;
#else
    for (std::size_t i = 0; i < n; ++i) {
        if ((static_cast<unsigned char>(p[i]) & 0x80) != 0) return true;
        if (i + 1 < n && static_cast<unsigned char>(p[i]) == c &&
            static_cast<unsigned char>(p[i + 1]) == c)
            return true;
    }
    return false;
#endif
}

// Where the first byte of `text` that `kSet` holds stands; text.size() where none is. Sixteen
// bytes at a time, the last sixteen overlapping those before; a shorter text as two
// overlapping halves in one comparison, one of 3 bytes or fewer byte by byte.
template <const ByteSet& kSet>
std::size_t FindIn(std::string_view text) {
#if !defined(HOST_BYTES_LANES)
    return detail::FindByByte<kSet>(text);
#else
    using detail::FirstLane;
    using detail::Lanes;
    using detail::LoadLanes;
    using detail::MatchLanes;
    static_assert(sizeof(Lanes) == 16);
    const char* p = text.data();
    const std::size_t n = text.size();
    if (n >= 16) {
        std::size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            const std::size_t lane = FirstLane(MatchLanes<kSet>(LoadLanes(p + i)));
            if (lane < 16) return i + lane;
        }
        if (i == n) return n;
        // The last sixteen bytes, of which those before `i` were looked at already.
        const std::size_t lane = FirstLane(MatchLanes<kSet>(LoadLanes(p + n - 16)));
        return lane < 16 ? n - 16 + lane : n;
    }
    if (n >= 4) {
        // The first and the last eight bytes in the two halves of the lanes: lane k < 8 is
        // byte k, lane k >= 8 byte n - 16 + k. Of a text of 4 to 7 bytes, the first and last
        // four, twice each: lane k < 4 is byte k, lane 8 + k byte n - 4 + k.
        std::uint64_t halves[2];
        if (n >= 8) {
            std::memcpy(&halves[0], p, 8);
            std::memcpy(&halves[1], p + n - 8, 8);
        } else {
            std::uint32_t first, last;
            std::memcpy(&first, p, 4);
            std::memcpy(&last, p + n - 4, 4);
            halves[0] = first * 0x100000001ull;
            halves[1] = last * 0x100000001ull;
        }
        Lanes lanes;
        std::memcpy(&lanes, halves, sizeof lanes);
        const std::size_t lane = FirstLane(MatchLanes<kSet>(lanes));
        if (lane < 8) return lane;
        if (lane == 16) return n;
        return n >= 8 ? n - 16 + lane : n - 12 + lane;
    }
    return detail::FindByByte<kSet>(text);
#endif
}

// The same, from byte `from` on.
template <const ByteSet& kSet>
std::size_t FindIn(std::string_view text, std::size_t from) {
    return from >= text.size() ? text.size() : from + FindIn<kSet>(text.substr(from));
}

// True when `text` holds a byte of `kSet`.
template <const ByteSet& kSet>
bool AnyIn(std::string_view text) {
    return FindIn<kSet>(text) < text.size();
}

}  // namespace host::bytes
