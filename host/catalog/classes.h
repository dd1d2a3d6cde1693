// The monster generator's classes as the host knows them (the title each writes and the 1d20
// rolls that pick it), and choosing one by name, as `--class` and serve's query take it. The
// plug-in's own class table (generators/monster_classes.h) is what the generator does; a unit
// test holds these rows against it. Constants and pure functions; any thread.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct MonsterClassRow {
    std::string_view title;  // the class name the generator writes
    int last_roll;           // the 1d20 picks this class from the row before's last roll + 1
};

// In the order of the generator's class table; the last row ends at 20.
inline constexpr auto kMonsterClasses = std::to_array<MonsterClassRow>({
    {"Demonic TW-Cyborg", 2},
    {"Monstrous Ley-Line Walker", 4},
    {"Supernatural Master Psionicist", 7},
    {"Intelligent Demon Mystic", 10},
    {"Monstrous Intelligent Psionic Mage", 14},
    {"Intelligent Monstrous Predator", 17},
    {"Monstrous Master Sorcerer", 20},
});
static_assert(kMonsterClasses.back().last_roll == 20);

// The class that runs the predator's steps on the record and builds on them.
inline constexpr std::string_view kPredatorClassTitle = kMonsterClasses[5].title;

// The class titles alone, in class table order.
std::span<const std::string_view> MonsterClassTitles();

struct ClassMatch {
    enum Result { found, unknown, ambiguous } result = unknown;
    std::vector<std::string_view> titles;  // found: the one title; ambiguous: those matched
};

// The class title that `name` picks, compared without regard to ASCII case: the full title; or
// the one title with a word equal to `name`; or else the one title with a word that starts with
// `name`. A title's words are those between its spaces, and a hyphenated word counts whole and
// by its parts ("TW-Cyborg": "TW-Cyborg", "TW", "Cyborg").
ClassMatch FindMonsterClass(std::string_view name);

// Every word, in lower case, that stands in exactly one title: the words `--class` takes and
// the shell completions offer, in title order.
std::vector<std::string> ClassWords();

}  // namespace host
