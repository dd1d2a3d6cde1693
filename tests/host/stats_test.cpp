// The summary's counting: bins that merge and move as a field's range grows keep every value in
// the bin that holds it, the extremes and sum stay exact, and the class list stays bounded.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/formats/summary.h"
#include "host/rules/apply.h"
#include "host/run/character.h"
#include "host/view/view.h"

namespace {

struct Expected {
    std::int64_t n = 0;
    int min = INT_MAX;
    int max = INT_MIN;
    std::int64_t sum = 0;
    std::map<int, std::int64_t> counts;
};

// Adds the values to a field and checks everything the field reports against a plain count:
// n, min, max and sum exact; bins contiguous from min to max, at most kHistogramBins, each
// holding exactly the values that lie within it.
void AddAndCheck(const std::vector<int>& values, bool value_by_value) {
    host::FieldStats field;
    Expected expected;
    for (int v : values) {
        host::AddValue(field, v);
        ++expected.n;
        expected.min = std::min(expected.min, v);
        expected.max = std::max(expected.max, v);
        expected.sum += v;
        ++expected.counts[v];
    }
    EXPECT_EQ(field.n, expected.n);
    EXPECT_EQ(field.min, expected.min);
    EXPECT_EQ(field.max, expected.max);
    EXPECT_EQ(field.sum, expected.sum);
    EXPECT_EQ(field.bins.size(), static_cast<std::size_t>(host::kHistogramBins));

    const std::vector<host::HistogramBin> bins = host::Bins(field);
    ASSERT_FALSE(bins.empty());
    ASSERT_LE(bins.size(), static_cast<std::size_t>(host::kHistogramBins));
    EXPECT_EQ(bins.front().low, expected.min);
    EXPECT_EQ(bins.back().high, expected.max);
    std::int64_t total = 0;
    for (std::size_t i = 0; i < bins.size(); ++i) {
        const host::HistogramBin& bin = bins[i];
        ASSERT_LE(bin.low, bin.high);
        if (i > 0) {
            ASSERT_EQ(bin.low, bins[i - 1].high + 1) << "bins are contiguous";
        }
        if (value_by_value) {
            EXPECT_EQ(bin.low, bin.high);
        }
        std::int64_t inside = 0;
        for (auto it = expected.counts.lower_bound(static_cast<int>(bin.low));
             it != expected.counts.end() && it->first <= bin.high; ++it) {
            inside += it->second;
        }
        EXPECT_EQ(bin.count, inside) << "bin " << bin.low << " to " << bin.high;
        total += bin.count;
    }
    EXPECT_EQ(total, expected.n);
}

std::uint32_t Hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    return x ^ (x >> 16);
}

TEST(HostStats, BinsHoldEveryValueExactlyAsTheRangeGrows) {
    std::vector<int> spread, alternating, falling, mixed;
    for (std::uint32_t i = 0; i < 20000; ++i)
        spread.push_back(static_cast<int>(Hash(i)));
    for (int i = 0; i < 20000; ++i)
        alternating.push_back(i % 2 == 0 ? i * 37 : -i * 41);  // a new extreme each time
    for (int i = 0; i < 5000; ++i)
        falling.push_back(1000 - i);  // walks down past the bins' first range
    for (int i = 0; i < 3000; ++i)    // small, then ever wider
        mixed.push_back(
            i < 1000 ? i % 7 : static_cast<int>(Hash(static_cast<std::uint32_t>(i))) >> (i % 31));
    const struct {
        const char* name;
        std::vector<int> values;
        bool value_by_value;
    } cases[] = {
        {"one value", {42}, true},
        {"small range", {5, 5, 3, 9, 3, -2, 9, 9}, true},
        {"half the bins", {0, static_cast<int>(host::kHistogramBins / 2) - 1, 7, 0}, true},
        {"whole int range", {INT_MIN, INT_MAX, 0, INT_MIN, 12, -1}, false},
        {"hashed", spread, false},
        {"alternating extremes", alternating, false},
        {"falling", falling, false},
        {"small then wide", mixed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AddAndCheck(c.values, c.value_by_value);
    }
}

// The summary's own path (AddCharacter) counts the same as AddValue.
TEST(HostStats, AddCharacterCountsEveryFieldAsAddValue) {
    host::Stats stats;
    host::FieldStats reference;
    host::Character character;
    character.kind = host::Kind::human;
    for (std::uint32_t i = 0; i < 5000; ++i) {
        const int v = i < 100 ? static_cast<int>(i % 13) : static_cast<int>(Hash(i)) >> 8;
        character.record.attributes[0] = v;
        host::CharacterView view;
        view.Show(character.record, character.kind, {1, i + 1});
        host::AddCharacter(stats, view);
        host::AddValue(reference, v);
    }
    const host::FieldStats& field = stats.fields[0];
    EXPECT_EQ(field.n, 5000);
    EXPECT_EQ(field.min, reference.min);
    EXPECT_EQ(field.max, reference.max);
    EXPECT_EQ(field.sum, reference.sum);
    EXPECT_EQ(field.bins, reference.bins);
    EXPECT_DOUBLE_EQ(host::Mean(field), static_cast<double>(reference.sum) / 5000.0);
    EXPECT_EQ(stats.fields[1].min, 0);  // the other fields saw 5000 zeros
    EXPECT_EQ(stats.fields[1].max, 0);
    EXPECT_EQ(host::Bins(stats.fields[1]).size(), 1u);
    // Row i is field i, the note count last.
    for (std::size_t i = 0; i + 1 < host::kStatFields; ++i)
        EXPECT_EQ(host::StatField(i), &host::AllFields()[i]);
    EXPECT_EQ(host::StatField(host::kStatFields - 1), nullptr);
}

// The summary format counts as AddCharacter does, in every form of field: values that stay in
// their bins, then ones that move and widen them; classes new and seen, titles of one size.
TEST(HostStats, SummaryFormatCountsAsAddCharacter) {
    host::Stats stats;
    const std::unique_ptr<host::Format> format = host::MakeSummary<host::AppendTextSummary>();
    const host::RunInfo run;
    std::string out;
    format->Begin(run, out);
    host::Character character;
    const char* const titles[] = {"Ab", "Cd", "", "Intelligent Demon Mystic", "Cd"};
    for (std::uint32_t i = 0; i < 20000; ++i) {
        const int narrow = static_cast<int>(Hash(i) % 17);
        character.record.attributes[0] = narrow;
        character.record.attributes[1] = i < 10000 ? narrow : static_cast<int>(Hash(i)) >> 4;
        character.record.ppe = i % 3000 == 2999 ? -5000 : narrow * 10;
        std::memset(character.record.class_name, 0, sizeof character.record.class_name);
        const char* title = titles[Hash(i + 7) % 5];
        std::memcpy(character.record.class_name, title, std::strlen(title));
        host::CharacterView view;
        view.Show(character.record, run.kind, {1, i + 1});
        host::AddCharacter(stats, view);
        format->Character(view, out);
    }
    format->End(run, true, out);
    std::string expected;
    host::AppendTextSummary(expected, stats, run);
    EXPECT_EQ(out, expected);
}

// The summary format counts the rows the rules library dealt as AddCharacter does, draw by
// draw; a character whose rows were not all logged, or a row the run's tables do not have,
// leaves every one of those tables not counted, said in the summary.
TEST(HostStats, SummaryFormatCountsTheDealtRowsAsAddCharacter) {
    const std::vector<host::DealtTable> dealt = host::rules::DealtTables({});
    host::RunInfo run;
    run.count_dealt = true;
    run.dealt_tables = dealt;
    struct Case {
        const char* name;
        std::uint16_t last_table;  // of the last character's last draw
        bool logged;               // the last character's rows were all logged
        bool counted;
    };
    const Case cases[] = {
        {"every row logged", 5, true, true},
        {"a row beyond its table", 5, true, false},
        {"a table beyond the library's", 21, true, false},
        {"a character not logged", 5, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::Stats stats;
        const std::unique_ptr<host::Format> format = host::MakeSummary<host::AppendTextSummary>();
        std::string out;
        format->Begin(run, out);
        host::Character character;
        for (std::uint32_t i = 0; i < 3000; ++i) {
            std::vector<CommonDraw> rows;
            for (std::uint32_t k = 0; k < Hash(i) % 5; ++k) {
                const auto table = static_cast<std::uint16_t>(Hash(i + k) % dealt.size());
                rows.push_back({table, static_cast<std::uint16_t>(Hash(i * 7 + k) %
                                                                  dealt[table].texts.size())});
            }
            const bool last = i == 2999;
            if (last) {
                const auto row = static_cast<std::uint16_t>(
                    std::string_view(c.name) == "a row beyond its table" ? 999 : 0);
                rows.push_back({c.last_table, row});
            }
            host::CharacterView view;
            view.Show(character.record, run.kind, {1, i + 1});
            if (!last || c.logged) view.ShowDealt(rows);
            host::AddCharacter(stats, view, dealt);
            format->Character(view, out);
        }
        format->End(run, true, out);
        std::string expected;
        host::AppendTextSummary(expected, stats, run);
        EXPECT_EQ(out, expected);
        EXPECT_EQ(stats.dealt_uncounted, !c.counted);
        EXPECT_EQ(out.find("\n  Weakness (weakness): ") != std::string::npos, c.counted);
        EXPECT_EQ(out.find("\nNot counted: the rules library's tables (") != std::string::npos,
                  !c.counted);
    }
}

TEST(HostStats, ClassLabelsBeyondTheCapCountTogether) {
    host::Stats stats;
    host::Character character;
    character.kind = host::Kind::monster;
    const std::size_t labels = host::kMaxClasses + 4;
    for (std::size_t i = 0; i < labels; ++i) {
        const std::string name = "Class \x9b" + std::to_string(i);  // a C1 control in each
        for (std::size_t k = 0; k <= i; ++k) {
            std::memset(character.record.class_name, 0, sizeof character.record.class_name);
            std::memcpy(character.record.class_name, name.data(), name.size());
            host::CharacterView view;
            view.Show(character.record, character.kind, {1, 1});
            host::AddCharacter(stats, view);
        }
    }
    EXPECT_EQ(stats.classes.size(), host::kMaxClasses);
    const std::vector<host::ClassCount> counts = host::ClassCounts(stats);
    ASSERT_EQ(counts.size(), host::kMaxClasses + 1);
    std::int64_t total = 0;
    for (std::size_t i = 0; i + 1 < counts.size(); ++i) {
        EXPECT_EQ(counts[i].name.find('\x9b'), std::string::npos) << counts[i].name;
        EXPECT_NE(counts[i].name.find("\xef\xbf\xbd"), std::string::npos) << counts[i].name;
        if (i > 0) {
            EXPECT_LT(counts[i - 1].name, counts[i].name);
        }
        total += counts[i].count;
    }
    EXPECT_EQ(counts.back().name, "(other classes)");
    // Labels kMaxClasses to kMaxClasses + 3 came up kMaxClasses + 1 to kMaxClasses + 4 times.
    const auto m = static_cast<std::int64_t>(host::kMaxClasses);
    EXPECT_EQ(counts.back().count, (m + 1) + (m + 2) + (m + 3) + (m + 4));
    EXPECT_EQ(total + counts.back().count, stats.characters);
    std::string text;
    host::AppendTextSummary(text, stats, host::RunInfo{});
    EXPECT_NE(text.find("\n  (other classes)"), std::string::npos);
}

TEST(HostStats, HistogramDrawsTheBinsFromLowToHigh) {
    using Bins = std::vector<host::HistogramBin>;
    struct Case {
        Bins bins;
        int cells;
        std::string expected;
    };
    const Case cases[] = {
        {{}, 10, ""},
        {{{5, 5, 3}}, 10, "@"},
        {{{1, 1, 9}, {2, 2, 0}, {3, 3, 1}}, 10, "@ ."},
        {{{0, 0, 10}, {1, 18, 0}, {19, 19, 10}}, 10, "@        @"},     // 20 values into 10 cells
        {{{0, 0, 100}, {1, 1, 50}, {2, 8, 0}, {9, 9, 1}}, 5, "@   ."},  // 0 and 1 share a cell
        {{{-1000000000, -1000000000, 1}, {1000000000, 1000000000, 2}}, 3, "= @"},  // no overflow
        {{{INT_MIN, -1, 4}, {0, INT_MAX, 8}}, 4, "= @ "},  // a bin counts at its low end
    };
    for (const Case& c : cases) {
        std::string bins;
        for (const host::HistogramBin& b : c.bins)
            bins += " [" + std::to_string(b.low) + "," + std::to_string(b.high) + "]";
        EXPECT_EQ(host::Histogram(c.bins, c.cells), c.expected) << bins;
    }
}

}  // namespace
