// The host's own pieces, in process: reading a record that a foreign plug-in or rules library
// filled badly, and the summary's histogram.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/character.h"
#include "host/record_json.h"
#include "host/sheet.h"
#include "host/stats.h"

namespace {

// Texts without their NUL, control characters and bytes that are not UTF-8 stay inside their
// fields and come out readable.
TEST(HostRecord, ReadsUnterminatedAndOddTextsWithinTheirFields) {
    host::Character character;
    character.kind = host::Kind::predator;
    std::memset(character.record.class_name, 'C', sizeof character.record.class_name);
    auto* node = new SpecNode;
    std::memset(node->data.title, 'T', sizeof node->data.title);
    std::memset(node->data.text, 'x', sizeof node->data.text);
    node->data.text[0] = '\x01';
    node->data.text[1] = '\xff';
    node->next = nullptr;
    character.record.notes = node;

    const nlohmann::ordered_json j = host::CharacterJson(character, host::CharacterId{1, 1});
    EXPECT_EQ(j["class_name"], std::string(256, 'C'));
    ASSERT_EQ(j["notes"].size(), 1u);
    EXPECT_EQ(j["notes"][0]["title"], std::string(16, 'T'));
    const std::string line = host::JsonLine(j);
    const nlohmann::json back = nlohmann::json::parse(line);
    EXPECT_EQ(back["notes"][0]["text"],
              "\x01"
              "\xef\xbf\xbd" +
                  std::string(254, 'x'));  // U+FFFD for the stray byte

    const std::string sheet = host::FormatSheet(character, host::CharacterId{1, 1});
    EXPECT_EQ(sheet.rfind(std::string(256, 'C') + "\n(seed 1, #1)\n", 0), 0u);
    EXPECT_NE(sheet.find("  " + std::string(16, 'T') + ":  \xef\xbf\xbd\xef\xbf\xbd" +
                         std::string(254, 'x') + "\n"),
              std::string::npos);
    EXPECT_EQ(host::CountNotes(character.record.notes), 1u);
}  // the Character releases the node

TEST(HostStats, HistogramBinsValuesFromMinToMax) {
    struct Case {
        std::map<int, std::int64_t> counts;
        int bins;
        std::string expected;
    };
    const Case cases[] = {
        {{}, 10, ""},
        {{{5, 3}}, 10, "@"},
        {{{1, 9}, {2, 0}, {3, 1}}, 10, "@ ."},
        {{{0, 10}, {19, 10}}, 10, "@        @"},          // 20 values into 10 bins of 2
        {{{0, 100}, {1, 50}, {9, 1}}, 5, "@   ."},        // 0 and 1 share a bin
        {{{-1000000000, 1}, {1000000000, 2}}, 3, "= @"},  // a wide span does not overflow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::Histogram(c.counts, c.bins), c.expected)
            << ::testing::PrintToString(c.counts);
    }
}

// Dense counting widens its range for each new extreme and moves to a map once the span is too
// wide; either way every value keeps its count and the extremes and sum stay exact.
TEST(HostStats, FieldCountsSurviveRangeGrowthAndTheSwitchToAMap) {
    const std::vector<std::vector<int>> cases = {
        {5, 5, 3, 9, 3, -2, 9, 9},
        {0, static_cast<int>(host::kDenseSpan) - 1, 7, 0},  // widest dense span
        {0, static_cast<int>(host::kDenseSpan), 7, 0, -1},  // one more: a map
        {INT_MIN, INT_MAX, 0, INT_MIN, 12},
    };
    for (const std::vector<int>& values : cases) {
        host::FieldStats field;
        std::map<int, std::int64_t> expected;
        std::int64_t sum = 0;
        for (int v : values) {
            host::AddValue(field, v);
            ++expected[v];
            sum += v;
        }
        EXPECT_EQ(host::FieldCounts(field), expected) << ::testing::PrintToString(values);
        EXPECT_EQ(field.n, static_cast<std::int64_t>(values.size()));
        EXPECT_EQ(field.min, expected.begin()->first);
        EXPECT_EQ(field.max, expected.rbegin()->first);
        EXPECT_EQ(field.sum, sum);
    }
}

}  // namespace
