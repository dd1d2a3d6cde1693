// The text forms: what a rules library's bytes become before they reach a terminal, a document
// or a JSON file.
#include "host/view/text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "host/catalog/fields.h"
#include "host/view/bytes.h"

namespace {

// The UTF-8 bytes of U+FFFD, the replacement character. Expected texts repeat it once for each
// thing replaced.
const std::string kFffd = "\xEF\xBF\xBD";

// An empty `utf8` means that both forms give `out`, so a case cannot say that the UTF-8 form alone
// is empty.
struct TextCase {
    const char* name;
    std::string in;
    std::string out;        // readable
    std::string utf8 = {};  // the UTF-8 form, where it differs
};

// An invalid sequence costs one U+FFFD for each byte, so the surrogate's three bytes give three. A
// valid control costs one for the whole character, so the two bytes C2 9B give one. The UTF-8 form
// replaces invalid bytes too, but keeps controls, noncharacters and the bidirectional characters.
TEST(TextForms, KeepValidTextAndReplaceEveryInvalidByteAndInReadableEveryControl) {
    // Some literals are split after an escape because \x takes every hex digit that follows:
    // "\x9B2J" would read 9B2 as one value.
    const TextCase cases[] = {
        {"plain ASCII", "Hand- 10MDC", "Hand- 10MDC"},
        {"two- to four-byte UTF-8", "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\xB2",
         "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\xB2"},
        {"C0 controls, DEL", "a\x1b[31mb\x7f\tc\n",
         "a" + kFffd + "[31mb" + kFffd + kFffd + "c" + kFffd, "a\x1b[31mb\x7f\tc\n"},
        {"C1 CSI as UTF-8",
         "x\xC2\x9B"
         "2J",
         "x" + kFffd + "2J",
         "x\xC2\x9B"
         "2J"},
        {"noncharacters U+FDD0, U+FDEF, U+FFFE, U+FFFF, U+10FFFF",
         "\xEF\xB7\x90\xEF\xB7\xAF\xEF\xBF\xBE\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
         kFffd + kFffd + kFffd + kFffd + kFffd,
         "\xEF\xB7\x90\xEF\xB7\xAF\xEF\xBF\xBE\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},
        {"U+FDCF and U+FFFD stay", "\xEF\xB7\x8F\xEF\xBF\xBD", "\xEF\xB7\x8F\xEF\xBF\xBD"},
        {"raw C1 byte",
         "x\x9B"
         "2J",
         "x" + kFffd + "2J"},
        {"lone continuation, bad lead", "\x80\xFF", kFffd + kFffd},
        {"overlong slash", "\xC0\xAF", kFffd + kFffd},
        {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        {"truncated at the end", "ok\xE6\x97", "ok" + kFffd + kFffd},
        {"bidirectional embeddings, overrides and isolates",
         "a\xE2\x80\xAA\xE2\x80\xAE\xE2\x81\xA6\xE2\x81\xA9z",
         "a" + kFffd + kFffd + kFffd + kFffd + "z",
         "a\xE2\x80\xAA\xE2\x80\xAE\xE2\x81\xA6\xE2\x81\xA9z"},
        {"the marks beside them stay (U+200F, U+2029, U+206A)",
         "\xE2\x80\x8F\xE2\x80\xA9\xE2\x81\xAA", "\xE2\x80\x8F\xE2\x80\xA9\xE2\x81\xAA"},
        {"NBSP stays",
         "a\xC2\xA0"
         "b",
         "a\xC2\xA0"
         "b"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(host::MakeText(c.in, host::TextForm::readable), c.out) << c.name;
        EXPECT_EQ(host::MakeText(c.in, host::TextForm::utf8), c.utf8.empty() ? c.out : c.utf8)
            << c.name;
    }
}

// Plain text, printable ASCII alone, is its own form and is not copied.
TEST(TextForms, PlainTextIsPrintableAsciiAlone) {
    // Space (0x20) and ~ (0x7E) are the two ends of the plain range, and the empty string counts
    // as plain.
    for (const char* plain : {"", " ", "Hand- 10MDC", "~!{}"})
        EXPECT_TRUE(host::IsPlainText(plain)) << plain;
    // 0x7F and 0x1F lie just outside that range. A byte from 0x80 up is not plain, whether or not
    // it is part of valid UTF-8.
    for (const char* other : {"a\x7f", "\x1f", "tab\tbed", "caf\xC3\xA9", "\x80"})
        EXPECT_FALSE(host::IsPlainText(other)) << other;
}

constexpr host::bytes::ByteSet kSomeBytes{"\"\\\xC2", 0x20};

// FindIn finds the first byte of its set at every place in texts of every length around its
// sixteen-byte steps and the halves of short texts, whatever stands before and after it.
TEST(ByteSets, FindInFindsTheFirstByteOfTheSetWherePlacedAndNothingElse) {
    const std::string fill = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ\xC3\xA9";
    for (std::size_t n = 0; n <= 40; ++n) {
        const std::string plain = fill.substr(0, n);
        EXPECT_EQ(host::bytes::FindIn<kSomeBytes>(plain), n) << n;
        for (std::size_t at = 0; at < n; ++at) {
            for (const char found : {'"', '\\', '\xC2', '\x1F', '\0'}) {
                std::string text = plain;
                text[at] = found;
                EXPECT_EQ(host::bytes::FindIn<kSomeBytes>(text), at) << n << " " << at;
                // A second one after it changes nothing; the search from just after finds it.
                if (at + 2 < n) {
                    text[at + 2] = found;
                    EXPECT_EQ(host::bytes::FindIn<kSomeBytes>(text), at) << n << " " << at;
                    EXPECT_EQ(host::bytes::FindIn<kSomeBytes>(text, at + 1), at + 2) << n;
                }
            }
        }
    }
}

// AnyHighOrPair finds a byte above 0x7F and two spaces in a row at every place of texts of every
// length around its sixteen-pair steps, and single spaces nowhere.
TEST(ByteSets, AnyHighOrPairAtEveryPlace) {
    for (std::size_t n = 17; n <= 50; ++n) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i)
            text += i % 2 == 0 ? 'a' : ' ';  // single spaces
        EXPECT_FALSE(host::bytes::AnyHighOrPair(text.data(), n, ' ')) << n;
        for (std::size_t at = 0; at < n; ++at) {
            std::string high = text;
            high[at] = '\xC3';
            EXPECT_TRUE(host::bytes::AnyHighOrPair(high.data(), n, ' ')) << n << " " << at;
            if (at + 1 == n) continue;
            std::string pair = text;
            pair[at] = pair[at + 1] = ' ';
            EXPECT_TRUE(host::bytes::AnyHighOrPair(pair.data(), n, ' ')) << n << " " << at;
        }
    }
}

constexpr host::bytes::ByteSet kWithRuns{"&", 0, ":@[`"};

// A set's runs hold every byte from their first to their last, at the ends too, and no other:
// FindIn finds each of them, in a text's sixteen-byte steps and in a short one.
TEST(ByteSets, RunsHoldTheirBytesFromFirstToLast) {
    for (int c = 0; c < 256; ++c) {
        const bool member = c == '&' || (c >= ':' && c <= '@') || (c >= '[' && c <= '`');
        EXPECT_EQ(kWithRuns.Has(static_cast<unsigned char>(c)), member) << c;
        for (std::string text : {std::string("abcdefghijklmnopqrstu"), std::string("abcdefg")}) {
            text[5] = static_cast<char>(c);
            EXPECT_EQ(host::bytes::FindIn<kWithRuns>(text), member ? 5 : text.size()) << c;
        }
    }
}

// Copy copies every length around its steps exactly and writes nothing beside the copy; and
// FindUnprintable finds the first byte that is not printable ASCII at every place of a field.
TEST(ByteSets, CopyAndFindUnprintableAtEveryLengthAndPlace) {
    std::string source;
    for (int i = 0; i < 100; ++i)
        source += static_cast<char>('!' + i % 90);
    for (std::size_t n = 0; n <= 100; ++n) {
        std::string to(n + 2, '#');
        host::bytes::Copy(to.data() + 1, source.data(), n);
        EXPECT_EQ(to, "#" + source.substr(0, n) + "#") << n;
    }
    for (const std::size_t size : {16u, 32u, 48u}) {
        const std::string plain = source.substr(0, size);
        EXPECT_EQ(host::bytes::FindUnprintable(plain.data(), size), size);
        for (std::size_t at = 0; at < size; ++at) {
            for (const char found : {'\0', '\x1F', '\x7F', '\x80', '\xFF'}) {
                std::string field = plain;
                field[at] = found;
                if (at + 1 < size) field[at + 1] = '\x01';  // a second one changes nothing
                EXPECT_EQ(host::bytes::FindUnprintable(field.data(), size), at) << size << at;
            }
        }
    }
}

// The fields that a kind's sheet leaves out: those its call never writes, structure points
// (always 0) and the host's two inputs.
TEST(Fields, EachKindLeavesOutWhatItsCallNeverWrites) {
    // The columns are compared as sets, so the order of AllFields() does not matter.
    const std::pair<host::Kind, std::set<std::string>> cases[] = {
        {host::Kind::human,
         {"creature_score", "structure_points", "mdc", "attacks", "bonus_input_a",
          "bonus_input_b"}},
        {host::Kind::predator,
         {"vitality", "structure_points", "psionic_threshold", "bonus_input_a", "bonus_input_b"}},
        {host::Kind::monster, {"vitality", "structure_points", "bonus_input_a", "bonus_input_b"}},
    };
    for (const auto& [kind, left_out] : cases) {
        std::set<std::string> found;
        for (const host::FieldSpec& field : host::AllFields()) {
            if (!host::KindWrites(kind, field)) found.insert(field.column);
        }
        EXPECT_EQ(found, left_out) << host::KindName(kind);
    }
    // Pins the size of the catalogue: a field that every kind writes would leave the sets above
    // unchanged, but it fails here.
    EXPECT_EQ(host::AllFields().size(), 33u);
}

}  // namespace
