// Small writers that the formats share: numbers and the seed label, appended to a block.
// Pure functions; any thread.
#pragma once

#include <fmt/compile.h>
#include <fmt/format.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "host/view/bytes.h"
#include "host/view/view.h"

namespace host {

// Room for `size` more bytes at the end of `out`, to be written through the pointer returned:
// the pieces of a part whose size is known go in without a test of the capacity each.
inline char* Extend(std::string& out, std::size_t size) {
    const std::size_t at = out.size();
    out.resize(at + size);
    return out.data() + at;
}

// Copies `text` to `at`; returns the end of the copy.
inline char* Put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// Writes the decimal form of `value` at `at` (room for 11 bytes); returns its end. The small
// values that most fields hold, 0 to 99, without a call.
inline char* PutInt(char* at, int value) {
    if (static_cast<unsigned>(value) < 10) {
        *at = static_cast<char>('0' + value);
        return at + 1;
    }
    if (static_cast<unsigned>(value) < 100) {
        at[0] = static_cast<char>('0' + value / 10);
        at[1] = static_cast<char>('0' + value % 10);
        return at + 2;
    }
    return fmt::format_to(at, FMT_COMPILE("{}"), value);
}

// Writes `value` as a stat block shows a bonus, its sign always written ("+2", "-1"), at `at`
// (room for 12 bytes); returns its end.
inline char* PutSigned(char* at, int value) {
    if (value > 0) *at++ = '+';
    return PutInt(at, value);
}

// Short pieces gathered in place and appended to a block in large ones: each piece is copied
// without a library call (bytes::Copy), the block grows once for many. What is put goes into
// the block in order, at the latest when the writer ends; a piece larger than the writer's
// room goes straight in. Belongs to the format that made it, for one character.
class PieceWriter {
public:
    explicit PieceWriter(std::string& out) : out_(out) {}
    PieceWriter(const PieceWriter&) = delete;
    PieceWriter& operator=(const PieceWriter&) = delete;
    ~PieceWriter() { Flush(); }

    void Put(std::string_view text) {
        if (text.size() > kRoom - used_) {
            Flush();
            if (text.size() > kRoom) {
                out_ += text;
                return;
            }
        }
        bytes::Copy(room_ + used_, text.data(), text.size());
        used_ += text.size();
    }
    void Put(char c) {
        if (used_ == kRoom) Flush();
        room_[used_++] = c;
    }
    // `n` bytes `c`, spaces where not said.
    void Fill(std::size_t n, char c = ' ') {
        if (n > kRoom - used_) {
            Flush();
            if (n > kRoom) {
                out_.append(n, c);
                return;
            }
        }
        // A short run as one store of a fixed size, the bytes beyond it written again later.
        if (n <= kShortFill && kRoom - used_ >= kShortFill) {
            std::memset(room_ + used_, c, kShortFill);
        } else {
            std::memset(room_ + used_, c, n);
        }
        used_ += n;
    }
    // Room for `n` bytes (at most kRoom) to be written through the pointer returned.
    char* Room(std::size_t n) {
        if (n > kRoom - used_) Flush();
        char* at = room_ + used_;
        used_ += n;
        return at;
    }
    // Gives back the last `n` bytes of Room() that were not written.
    void Unput(std::size_t n) { used_ -= n; }
    // Everything put so far into the block, for a writer that appends to it directly next.
    std::string& Flush() {
        if (used_ > 0) out_.append(room_, used_);
        used_ = 0;
        return out_;
    }

    static constexpr std::size_t kRoom = 1024;

private:
    static constexpr std::size_t kShortFill = 32;

    std::string& out_;
    std::size_t used_ = 0;
    char room_[kRoom];
};

inline void AppendInt(std::string& out, long long value) {
    fmt::format_int text(value);
    out.append(text.data(), text.size());
}
inline void AppendInt(PieceWriter& out, long long value) {
    fmt::format_int text(value);
    out.Put(std::string_view(text.data(), text.size()));
}

// Characters of the decimal form of `value`.
inline std::size_t Digits(long long value) {
    return fmt::format_int(value).size();
}

// ", rules mine.toml 1a2b3c4d5e6f" where the run has a rules file, nothing otherwise: a
// character comes back only with the same tables.
inline void AppendRulesLabel(std::string& out, std::string_view rules) {
    if (rules.empty()) return;
    out += ", rules ";
    out += rules;
}

// "seed 7, #3": how to get the character back.
inline void AppendSeedLabel(std::string& out, const CharacterId& id) {
    out += "seed ";
    AppendInt(out, id.seed);
    out += ", #";
    AppendInt(out, id.index);
}

// "rules mine.toml 1a2b3c4d5e6f": the line under a heading that names the rules file in use.
inline void AppendRulesLine(std::string& out, std::string_view rules) {
    out += "rules ";
    out += rules;
}

// What parts a stat block's named values: "Sinew strike +2 · Speed dodge +1".
inline constexpr std::string_view kStatSeparator = " \u00B7 ";

// A bonus as a stat block shows it: its sign always written ("+2", "-1").
inline void AppendSigned(std::string& out, int value) {
    char text[12];
    out.append(text, static_cast<std::size_t>(PutSigned(text, value) - text));
}
inline void AppendSigned(PieceWriter& out, int value) {
    char* const text = out.Room(12);
    out.Unput(12 - static_cast<std::size_t>(PutSigned(text, value) - text));
}

// What a stat block shows for bonuses that are all 0.
inline constexpr std::string_view kNoBonuses = "none";

// The host's two inputs, bonus_input_a and bonus_input_b; shown where one is not zero.
struct BonusInputs {
    int a = 0;
    int b = 0;

    bool shown() const { return a != 0 || b != 0; }
};

inline BonusInputs InputsOf(const CharacterView& view) {
    return {view.Value(AllFields()[kFieldCount - 2]), view.Value(AllFields()[kFieldCount - 1])};
}

// "a 5, b -2".
inline void AppendInputs(std::string& out, BonusInputs inputs) {
    out += "a ";
    AppendInt(out, inputs.a);
    out += ", b ";
    AppendInt(out, inputs.b);
}

}  // namespace host
