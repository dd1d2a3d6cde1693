// The stand-in Common's words for the record's numbers: a small game of its own, with seven
// attributes and a speed, two pools, a body, and bonuses built from the attributes by the rule of
// its AttributeBonuses (common/stand_in.h). Each row has the fields of a row of Common's labels
// export (common/number_labels.h, CommonLabelsOf): the stand-in exports these rows, and
// varns-roll prints the built-in rules from them. Constant; any thread.
#pragma once

#include <cstdint>

#include "vocabulary/kinds.h"

namespace vocabulary {

// One number's words: its key ("attribute_1", or "bonuses" and "extra_bonuses" for the headings
// of the two bonus blocks), its label as a pattern over other labels ("{attribute_1} bonus"), a
// line that explains it, and the kinds (KindBit) whose AttributeBonuses call writes it, 0 for
// one that the library never writes.
struct NumberLabel {
    const char* key;
    const char* pattern;
    const char* description;
    std::uint32_t writes;
};

inline constexpr std::uint32_t kEvery =
    KindBit(Kind::human) | KindBit(Kind::predator) | KindBit(Kind::monster);

// In the record's order, then the headings of the two bonus blocks.
inline constexpr NumberLabel kNumberLabels[] = {
    {"attribute_1", "Sinew", "Strength of arm and back: lifting, hauling, hitting hard.", 0},
    {"attribute_2", "Knack", "Deftness of hand and eye: aiming, fending off, fine work.", 0},
    {"attribute_3", "Lore", "Learning, memory and reasoning.", 0},
    {"attribute_4", "Nerve", "Will and courage; holding firm against fear and the mind's foes.", 0},
    {"attribute_5", "Bearing", "Presence: how others take to the character.", 0},
    {"attribute_6", "Grit", "Endurance: how long the body keeps going, resisting sickness.", 0},
    {"attribute_7", "Fortune", "Luck: how often things fall the character's way.", 0},
    {"speed", "Speed", "Paces covered in one moment of action.", 0},
    {"creature_score", "Ferocity", "How much beast there is in a creature: its menace in a fight.",
     0},
    {"ppe", "Ember", "The inner fire that spells burn; spent to cast, regained with rest.", 0},
    {"psionic_points", "Focus", "The mind's reserve, spent on psionic powers.", 0},
    {"vitality", "Vitality", "Harm an ordinary body takes before it falls.", 0},
    {"structure_points", "Structure", "Harm a built frame or shell takes before it breaks.", 0},
    {"mdc", "Hide", "Harm a supernatural body shrugs off; ordinary weapons barely scratch it.", 0},
    {"size", "Size", "The body's size row: the higher, the bigger.", 0},
    {"attacks", "Attacks", "Blows, bites or strikes in one round.", 0},
    {"bonus_1", "Alertness", "A hunter's start on its prey: 1d4, one more for each keen ear.", 0},
    {"bonus_2", "Pounce", "Added to the first strike from hiding.", 0},
    {"bonus_3", "{attribute_1} strike",
     "Added to hit in close combat: a high {attribute_1}, and {bonus_input_a}.", kEvery},
    {"bonus_4", "{attribute_2} parry",
     "Added to fend off a blow: a high {attribute_2}, and {bonus_input_a}.", kEvery},
    {"bonus_5", "{speed} dodge",
     "Added to get out of the way: a high {speed}, and {bonus_input_b}.", kEvery},
    {"psionic_threshold", "Mind ward", "What a psionic attack must roll to reach the mind.", 0},
    {"extra_bonus_1", "{attribute_1} bonus",
     "What a {attribute_1} of 16 or more adds to its rolls.", kEvery},
    {"extra_bonus_2", "{attribute_2} bonus",
     "What a {attribute_2} of 16 or more adds to its rolls.", kEvery},
    {"extra_bonus_3", "{attribute_3} bonus",
     "What a {attribute_3} of 16 or more adds to its rolls.", kEvery},
    {"extra_bonus_4", "{attribute_4} bonus",
     "What a {attribute_4} of 16 or more adds to its rolls.", kEvery},
    {"extra_bonus_5", "{attribute_5} bonus",
     "What a {attribute_5} of 16 or more adds to its rolls.", kEvery},
    {"extra_bonus_6", "{attribute_6} bonus",
     "What a {attribute_6} of 16 or more adds to its rolls.", kEvery},
    {"extra_bonus_7", "{attribute_7} bonus",
     "What a {attribute_7} of 16 or more adds to its rolls.", kEvery},
    {"extra_bonus_8", "{speed} bonus", "What a {speed} of 16 or more adds to its rolls.", kEvery},
    {"extra_bonus_9", "Edge", "{bonus_input_a} and {bonus_input_b} together.", kEvery},
    {"bonus_input_a", "Input a", "A bonus the game master gives to strike and parry.", 0},
    {"bonus_input_b", "Input b", "A bonus the game master gives to dodge.", 0},
    {"bonuses", "Bonuses", "What the character adds to its rolls.", 0},
    {"extra_bonuses", "Score bonuses", "What each high attribute adds to its rolls.", 0},
};

}  // namespace vocabulary
