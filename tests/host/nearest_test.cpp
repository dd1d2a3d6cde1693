// The nearest word behind every "did you mean ...?".
#include "host/view/nearest.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

struct NearestCase {
    std::string_view typed;
    std::vector<std::string_view> candidates;
    std::string_view nearest;  // empty: no suggestion
};

TEST(NearestWord, SuggestsTyposAndAbbreviationsButNotStrangers) {
    const std::vector<std::string_view> options = {
        "count",  "seed",   "index", "format",      "json", "stats",  "class",
        "output", "plugin", "rules", "print-rules", "port", "version"};
    const std::vector<std::string_view> kinds = {"human", "predator", "monster", "serve"};
    const std::vector<std::string_view> classes = {"demonic",  "psionicist", "mystic",
                                                   "sorcerer", "walker",     "predator"};
    const NearestCase cases[] = {
        {"formt", options, "format"},                 // a byte left out
        {"fromat", options, "format"},                // two neighbours swapped
        {"prot", options, "port"},                    // swapped, not "print-rules"
        {"verison", options, "version"},              //
        {"rulse", options, "rules"},                  // nearer than print-rules
        {"serv", kinds, "serve"},                     // a byte short
        {"Hmuan", kinds, "human"},                    // case and a swap
        {"MONSTR", kinds, "monster"},                 // case ignored
        {"sorcr", classes, "sorcerer"},               // an abbreviation, three edits away
        {"psi", classes, "psionicist"},               // a short abbreviation
        {"predator", classes, "predator"},            // exact
        {"dragon", kinds, ""},                        // nothing like it
        {"x", options, ""},                           // too short to be anything
        {"", options, ""},                            //
        {"zzzzzzzz", classes, ""},                    //
        {"ab", std::vector<std::string_view>{}, ""},  // no candidates
    };
    for (const auto& c : cases) {
        auto got = host::NearestWord(c.typed, c.candidates);
        EXPECT_EQ(got.value_or(""), c.nearest) << "typed \"" << c.typed << '"';
    }
}

TEST(NearestWord, TiesGoToTheFirstCandidateAndStringsWorkAlike) {
    const std::vector<std::string> strings = {"bonus-a", "bonus-b"};
    EXPECT_EQ(host::NearestWord("bonus-c", strings).value_or(""), "bonus-a");
    const std::vector<std::string> reversed = {"bonus-b", "bonus-a"};
    EXPECT_EQ(host::NearestWord("bonus-c", reversed).value_or(""), "bonus-b");
}

TEST(EditDistance, CountsInsertionsRemovalsReplacementsAndSwaps) {
    EXPECT_EQ(host::EditDistance("", "abc"), 3u);
    EXPECT_EQ(host::EditDistance("abc", ""), 3u);
    EXPECT_EQ(host::EditDistance("kitten", "sitting"), 3u);
    EXPECT_EQ(host::EditDistance("ab", "ba"), 1u);
    EXPECT_EQ(host::EditDistance("ca", "abc"), 3u);  // a swap is not edited again
    EXPECT_EQ(host::EditDistance("Attribute_1", "attribute_1"), 0u);
}

}  // namespace
