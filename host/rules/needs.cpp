/*
 * Keeps what the generators ask of the tables as constant data and hands it out as spans. A table
 * is known by its position: the number that opens each kTested entry is an index into kNeeds, so 0
 * is damage, 1 is abilities and 6 is bionic_limbs. The printed rules use the same index for the
 * table's name and its rows. Moving, adding or taking out a kNeeds entry therefore shifts the
 * meaning of the numbers in kTested, which must change with it.
 */
#include "host/rules/needs.h"

#include <array>

namespace host::rules {
namespace {

// The sets come from the generators' draw-again loops: a pair drawn until its two row numbers
// (damage, abilities) or texts differ, and the batches that must all differ (five magic powers
// of the demon mystic, six psionic powers of the master psionicist). A table with fewer
// different texts than its largest set could only end such a loop at the draw bound.
constexpr std::array<TableNeed, 21> kNeeds = {{
    {"damage", "natural weapons: the predator draws two (so does the monster's predator class)", 2,
     true, "the predator draws two natural weapons until their row numbers differ"},
    {"abilities", "abilities: the predator draws two", 2, true,
     "the predator draws two abilities until their row numbers differ"},
    {"magic",
     "magic: the predator draws two that differ, the demon mystic five that all differ, the "
     "master sorcerer one",
     5, false, "the demon mystic draws five magic powers until all five differ"},
    {"food", "food: the predator draws one", 1, false, ""},
    {"orientation", "how it hunts: the predator draws one", 1, false, ""},
    {"weakness", "weaknesses: the predator and the demon mystic draw one", 1, false, ""},
    {"bionic_limbs", "bionic limbs: the cyborg draws two; three texts take an accessory", 1, false,
     ""},
    {"cybernetics", "cybernetics: the cyborg draws two that differ", 2, false,
     "the cyborg draws two cybernetics until their texts differ"},
    {"bionic_accessories_0", "accessories of the limb \"Hand- 10MDC\"", 1, false, ""},
    {"bionic_accessories_1", "accessories of the limb \"Hand and Arm- 50MDC\"", 1, false, ""},
    {"bionic_accessories_2", "accessories of a leg: no generator draws from it", 1, false, ""},
    {"bionic_accessories_3", "accessories of the limb \"Leg and Foot- 85MDC\"", 1, false, ""},
    {"bionic_accessories_4", "body accessories: the cyborg draws one", 1, false, ""},
    {"spells_1", "level 1 spells, drawn by a 1d4 level (cyborg, ley-line walker, sorcerer)", 1,
     false, ""},
    {"spells_2",
     "level 2 spells, drawn by a 1d4 level (cyborg, ley-line walker, sorcerer); the psionic "
     "mage draws four",
     1, false, ""},
    {"spells_3", "level 3 spells, drawn by a 1d4 level (cyborg, ley-line walker, sorcerer)", 1,
     false, ""},
    {"spells_4", "level 4 spells, drawn by a 1d4 level (cyborg, ley-line walker, sorcerer)", 1,
     false, ""},
    {"psionics_0",
     "mind powers: the master psionicist may draw six that all differ, the psionic mage two", 6,
     false, "the master psionicist draws six powers of a category until all six differ"},
    {"psionics_1",
     "body powers: the master psionicist may draw six that all differ, the psionic mage two", 6,
     false, "the master psionicist draws six powers of a category until all six differ"},
    {"psionics_2",
     "mending powers: the master psionicist may draw six that all differ, the psionic mage two", 6,
     false, "the master psionicist draws six powers of a category until all six differ"},
    {"psionics_3",
     "master powers: the master psionicist draws six that all differ, the psionic mage two", 6,
     false, "the master psionicist draws six master powers until all six differ"},
}};

// generators/predator.cpp (ApplyDamageEntry, the Great Hearing count) and
// generators/monster.cpp (kLimbAccessories).
constexpr std::array<TestedText, 8> kTested = {{
    {0, "1d6+1MD: 1d4+1 Tentacles for arms",
     "no natural weapon raises the predator's creature score by 1"},
    {0, "1d4MD: Tail- Prehensile", "no prehensile tail gives the predator an extra attack"},
    {0, "2d6MD: Tail- Clawed", "no clawed tail gives the predator an extra attack"},
    {0, "3d4MD: Horn- Triceratop's crown", "no horn adds 3d6 to the predator's MDC"},
    {1, "Great Hearing", "no ability adds 1 to the predator's first bonus"},
    {6, "Hand- 10MDC",
     "no cyborg limb gets a hand accessory note ([tables.bionic_accessories_0] goes unused)"},
    {6, "Hand and Arm- 50MDC",
     "no cyborg limb gets an arm accessory note ([tables.bionic_accessories_1] goes unused)"},
    {6, "Leg and Foot- 85MDC",
     "no cyborg limb gets a foot accessory note ([tables.bionic_accessories_3] goes unused)"},
}};

}  // namespace

// The list has a fixed length of 21. One entry too many does not compile, but one too few does:
// the last element is then filled with null pointers, and the printer builds strings from these
// fields. Change the length together with the entries.
std::span<const TableNeed> TableNeeds() {
    // An entry's `why` is empty where `at_least` is 1, since the printer shows it only above 1.
    // Raising such a minimum to 2 needs a `why` as well, or the printed note ends with nothing
    // after its colon.
    return kNeeds;
}

// A table may have several entries or none: damage has four, abilities one, bionic_limbs three.
// Readers scan the whole list and pick by table number, so entries need not be grouped, but their
// order here is the order in which a table's notes are printed.
std::span<const TestedText> TestedTexts() {
    // `without` is set into the middle of a printed sentence, after "without it, " and before a
    // full stop, so it starts in lower case and has no stop of its own.
    return kTested;
}

}  // namespace host::rules
