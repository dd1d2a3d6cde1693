// The classes of MakeIntelligentMonster, in the order of its class table: the title each class's
// steps write into class_name, its key, the 1d20 rolls that pick it, and the notes and draws of a
// monster of that class. The plug-in pairs each row with its steps (generators/monster.cpp), the
// host's catalog and the tests read the rows. Constant; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace vocabulary {

// The titles, as the steps write them (with their NUL).
inline constexpr char kCyborgTitle[] = "Demonic TW-Cyborg";
inline constexpr char kLeyLineWalkerTitle[] = "Monstrous Ley-Line Walker";
inline constexpr char kMasterPsionicistTitle[] = "Supernatural Master Psionicist";
inline constexpr char kDemonMysticTitle[] = "Intelligent Demon Mystic";
inline constexpr char kPsionicMageTitle[] = "Monstrous Intelligent Psionic Mage";
inline constexpr char kPredatorTitle[] = "Intelligent Monstrous Predator";
inline constexpr char kMasterSorcererTitle[] = "Monstrous Master Sorcerer";

struct MonsterClass {
    std::string_view title;  // what its steps write into class_name
    std::string_view key;    // names it in test and benchmark cases: "ley_line_walker"
    int last_roll;           // the 1d20 picks it from the row before's last roll + 1
    // The monster's notes: its "Type", the class's notes and "Skills". The cyborg's is its most,
    // with both limbs taking an accessory (one fewer for each limb that takes none).
    int notes;
    // The numbers its steps take from the plug-in's random source; the predator class takes those
    // of MakePredator's steps besides.
    int draws;
};

inline constexpr auto kMonsterClasses = std::to_array<MonsterClass>({
    {kCyborgTitle, "cyborg", 2, 14, 4},
    {kLeyLineWalkerTitle, "ley_line_walker", 4, 9, 9},
    {kMasterPsionicistTitle, "master_psionicist", 7, 14, 8},
    {kDemonMysticTitle, "demon_mystic", 10, 8, 4},
    {kPsionicMageTitle, "psionic_mage", 14, 14, 4},
    {kPredatorTitle, "predator", 17, 12, 1},
    {kMasterSorcererTitle, "master_sorcerer", 20, 12, 12},
});

// The rows cover 1 to 20 in order, each at least one roll.
static_assert([] {
    int last = 0;
    for (const MonsterClass& row : kMonsterClasses) {
        if (row.last_roll <= last) return false;
        last = row.last_roll;
    }
    return last == 20;
}());

// The first 1d20 roll that picks class `index`.
constexpr int FirstRoll(std::size_t index) {
    return index == 0 ? 1 : kMonsterClasses[index - 1].last_roll + 1;
}

// The class a 1d20 roll picks (a roll above 20, which a 1d20 never gives, the last).
constexpr std::size_t ClassOfRoll(int roll) {
    for (std::size_t i = 0; i < kMonsterClasses.size(); ++i) {
        if (roll <= kMonsterClasses[i].last_roll) return i;
    }
    return kMonsterClasses.size() - 1;
}

}  // namespace vocabulary
