// The stand-in's names for the record's bonus numbers: bonus_3 to bonus_5 and the extra bonuses
// are what its AttributeBonuses computes (the rule in common/stand_in.h); bonus_1 and bonus_2 are
// not the stand-in's but the plug-in's, what its predator steps (generators/predator.cpp) leave in
// bonuses[0] and bonuses[1] (1d4 plus one for each "Great Hearing" ability, and 1), which that
// AttributeBonuses leaves alone. A host that rolls with this Common shows these names; with
// another Common it knows nothing of what the blocks hold.
// By the host's label keys (the CSV columns). Constant tables, any thread.
#pragma once

namespace stand_in {

struct NumberLabel {
    const char* key;
    const char* label;  // at most 32 bytes, as a rules file's labels
};

inline constexpr NumberLabel kNumberLabels[] = {
    {"bonus_1", "Predator 1d4 + hearing"},  {"bonus_2", "Predator's +1"},
    {"bonus_3", "Attribute 1 bonus + a"},   {"bonus_4", "Attribute 2 bonus + a"},
    {"bonus_5", "Speed bonus + b"},         {"extra_bonus_1", "Attribute 1 bonus"},
    {"extra_bonus_2", "Attribute 2 bonus"}, {"extra_bonus_3", "Attribute 3 bonus"},
    {"extra_bonus_4", "Attribute 4 bonus"}, {"extra_bonus_5", "Attribute 5 bonus"},
    {"extra_bonus_6", "Attribute 6 bonus"}, {"extra_bonus_7", "Attribute 7 bonus"},
    {"extra_bonus_8", "Speed bonus"},       {"extra_bonus_9", "Input a + b"},
};

// The titles of the spells of each level (1 to 4) and of the psionic powers of each category
// (psionic_cat 0 to 3) in the built-in tables: a host that shows spells by level and powers by
// kind knows them by these titles.
inline constexpr const char* kSpellTitles[4] = {"Spell Level 1", "Spell Level 2", "Spell Level 3",
                                                "Spell Level 4"};
inline constexpr const char* kPsionicTitles[4] = {"Psionic Mind", "Psionic Body", "Psionic Mending",
                                                  "Psionic Master"};

}  // namespace stand_in
