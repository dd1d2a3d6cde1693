// SafeText: what a rules library's bytes become before they reach a terminal or a document.
#include "host/text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "host/fields.h"

namespace {

const std::string kFffd = "\xEF\xBF\xBD";

struct TextCase {
    const char* name;
    std::string in;
    std::string out;
};

TEST(SafeText, KeepsValidTextAndReplacesEveryControlAndInvalidByte) {
    const TextCase cases[] = {
        {"plain ASCII", "Hand- 10MDC", "Hand- 10MDC"},
        {"two- to four-byte UTF-8", "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\xB2",
         "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\xB2"},
        {"C0 controls, DEL", "a\x1b[31mb\x7f\tc\n",
         "a" + kFffd + "[31mb" + kFffd + kFffd + "c" + kFffd},
        {"C1 CSI as UTF-8",
         "x\xC2\x9B"
         "2J",
         "x" + kFffd + "2J"},
        {"raw C1 byte",
         "x\x9B"
         "2J",
         "x" + kFffd + "2J"},
        {"lone continuation, bad lead", "\x80\xFF", kFffd + kFffd},
        {"overlong slash", "\xC0\xAF", kFffd + kFffd},
        {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        {"truncated at the end", "ok\xE6\x97", "ok" + kFffd + kFffd},
        {"NBSP stays",
         "a\xC2\xA0"
         "b",
         "a\xC2\xA0"
         "b"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(host::SafeText(c.in), c.out) << c.name;
    }
}

// The fields that a kind's sheet leaves out: those its call never writes, structure points
// (always 0) and the host's two inputs.
TEST(Fields, EachKindLeavesOutWhatItsCallNeverWrites) {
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
    EXPECT_EQ(host::AllFields().size(), 33u);
}

}  // namespace
