// The stand-in Common's 21 tables: the name a rules file gives each in [tables.NAME], what the
// generators need of it (who draws from it, the most rows or texts one set of theirs must find
// different), its built-in rows, and the texts the generators test by exact equality. The
// stand-in deals from these rows (common/tables.cpp) and varns-roll prints and checks rules files
// by them (host/rules). Every title fits 16 bytes and every text 256, each with its NUL (checked
// below). The rows' words are our own, but for the tested texts, which stand exactly as the
// generators spell them. Constant; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "vocabulary/limits.h"

namespace vocabulary {

// The texts the generators test by exact equality: natural weapons that change the predator,
// the ability it counts, and the bionic limbs that take an accessory (the accessory table of
// each is bionic_accessories_N, N its limb value).
inline constexpr char kTentacles[] = "1d6+1MD: 1d4+1 Tentacles for arms";
inline constexpr char kPrehensileTail[] = "1d4MD: Tail- Prehensile";
inline constexpr char kClawedTail[] = "2d6MD: Tail- Clawed";
inline constexpr char kHorn[] = "3d4MD: Horn- Triceratop's crown";
inline constexpr char kGreatHearing[] = "Great Hearing";
inline constexpr char kHandLimb[] = "Hand- 10MDC";
inline constexpr char kHandAndArmLimb[] = "Hand and Arm- 50MDC";
inline constexpr char kLegAndFootLimb[] = "Leg and Foot- 85MDC";

struct LimbAccessory {
    const char* limb_text;
    int limb;  // the bionic_limbs value of its accessory, and its table's number
};

inline constexpr LimbAccessory kLimbAccessories[] = {
    {kHandLimb, 0},
    {kHandAndArmLimb, 1},
    {kLegAndFootLimb, 3},
};

// One built-in row: a title and a text.
struct Row {
    const char* title;
    const char* text;
};

// The built-in rows of each table.
namespace built_in {

inline constexpr Row kDamage[] = {
    {"Tentacles", kTentacles},
    {"Tail", kPrehensileTail},
    {"Tail", kClawedTail},
    {"Horn", kHorn},
    {"Claws", "2d4MD: Claws- Hooked and black"},
    {"Bite", "3d6MD: Bite- Three rows of teeth"},
    {"Quills", "1d8MD: Quills- Flung from the back, 20m"},
    {"Pincers", "2d6MD: Pincers- Crab-like, crushing"},
    {"Hooves", "1d6MD: Hooves- Split and stone-hard"},
    {"Tusks", "4d6MD: Tusks- Goring charge only"},
    {"Tongue", "1d4MD: Tongue- Barbed, reaches 3m"},
    {"Stinger", "2d8MD: Stinger- Venom drips for 1d4 turns"},
    {"Wing Edges", "3d6MD: Wing Edges- Bone ridges on the wings"},
    {"Fists", "1d6+2MD: Fists- Knuckles of grey stone"},
};

inline constexpr Row kAbilities[] = {
    {"Ability", kGreatHearing},
    {"Ability", "Sees in the dark to 90m"},
    {"Ability", "Tracks by scent alone"},
    {"Ability", "Regrows 1d6 MDC a minute"},
    {"Ability", "Clings to sheer walls"},
    {"Ability", "Leaps 6m from a standstill"},
    {"Ability", "Breathes water and air"},
    {"Ability", "Skin takes the colour of its lair"},
    {"Ability", "Never loses its way home"},
    {"Ability", "Holds its breath 20 minutes"},
    {"Ability", "Shrugs off desert heat"},
    {"Ability", "Shrugs off arctic cold"},
    {"Ability", "Sees body heat"},
    {"Ability", "Moves without a sound"},
    {"Ability", "Senses an ambush before it springs"},
};

inline constexpr Row kMagic[] = {
    {"Magic", "Melts into shadow at will"},
    {"Magic", "Breathes a cone of fire, 3d6MD"},
    {"Magic", "Dread halo: all within 6m must save or flee"},
    {"Magic", "Steps 10m through empty air"},
    {"Magic", "Feels the ley lines within a kilometre"},
    {"Magic", "Turns to mist once a day"},
    {"Magic", "Curses a foe's hands to fumble"},
    {"Magic", "Calls a cold green lantern-light"},
    {"Magic", "Sees the invisible and the dead"},
    {"Magic", "Rots wood and rope by touch"},
    {"Magic", "Howl that shakes stone, 2d6MD"},
    {"Magic", "Blood seal: wards a doorway"},
    {"Magic", "Walks through walls once an hour"},
    {"Magic", "Casts two false copies of itself"},
};

inline constexpr Row kFood[] = {
    {"Food", "Fresh meat only"},    {"Food", "Eats anything it can kill"},
    {"Food", "Carrion and bones"},  {"Food", "Feeds on PPE, drained from the living"},
    {"Food", "Drinks blood"},       {"Food", "Gnaws ore and stone"},
    {"Food", "Grazes like a bull"}, {"Food", "Feeds on fear; needs no meat"},
    {"Food", "Fish and shellfish"}, {"Food", "Swarms of insects"},
};

inline constexpr Row kOrientation[] = {
    {"Orientation", "Hunts alone"},
    {"Orientation", "Hunts in packs of 2d4"},
    {"Orientation", "Lies in ambush"},
    {"Orientation", "Hunts only at night"},
    {"Orientation", "Guards its ground to the death"},
    {"Orientation", "Roams and never nests"},
    {"Orientation", "Obeys a hive queen"},
    {"Orientation", "Hunts only by day"},
    {"Orientation", "Follows herds and picks off the weak"},
};

inline constexpr Row kWeakness[] = {
    {"Weakness", "Sunlight burns it, 1d6MD a minute"},
    {"Weakness", "Silver does double damage"},
    {"Weakness", "Fire does double damage"},
    {"Weakness", "Cold slows it to half speed"},
    {"Weakness", "Cannot cross running water"},
    {"Weakness", "Blinded by bright light"},
    {"Weakness", "Stunned by loud noise"},
    {"Weakness", "Salt burns its skin"},
    {"Weakness", "Cold iron does double damage"},
    {"Weakness", "Flees from a ring of ash"},
    {"Weakness", "Nearly blind beyond 20m"},
    {"Weakness", "Must sleep 16 hours a day"},
};

// The first three rows take accessories; the last two do not.
inline constexpr Row kBionicLimbs[] = {
    {"Bionic Limb", kHandLimb},       {"Bionic Limb", kHandAndArmLimb},
    {"Bionic Limb", kLegAndFootLimb}, {"Bionic Limb", "Leg- 60MDC"},
    {"Bionic Limb", "Foot- 20MDC"},
};

inline constexpr Row kAccessoriesHand[] = {
    {"Hand Fitting", "Finger laser, 1d4MD"},  {"Hand Fitting", "Knuckle claws, 1d6MD"},
    {"Hand Fitting", "Lock-pick fingertips"}, {"Hand Fitting", "Palm blade, 1d6MD"},
    {"Hand Fitting", "Crushing grip, 2d4MD"}, {"Hand Fitting", "Fingertip camera"},
};

inline constexpr Row kAccessoriesHandArm[] = {
    {"Arm Fitting", "Forearm plasma tube, 2d6MD"},
    {"Arm Fitting", "Blade that slides from the wrist, 2d4MD"},
    {"Arm Fitting", "Piston punch, 3d6MD"},
    {"Arm Fitting", "Grapple and 30m line"},
    {"Arm Fitting", "Fold-out shield, 40MDC"},
    {"Arm Fitting", "Wrist flamer, 2d6MD"},
};

inline constexpr Row kAccessoriesLeg[] = {
    {"Leg Fitting", "Hidden thigh compartment"},
    {"Leg Fitting", "Spring knees, leaps 8m"},
    {"Leg Fitting", "Knee spike, 1d6MD"},
};

inline constexpr Row kAccessoriesLegFoot[] = {
    {"Foot Fitting", "Jump thrusters, leaps 15m"}, {"Foot Fitting", "Climbing spikes"},
    {"Foot Fitting", "Heel blade, 2d6MD"},         {"Foot Fitting", "Gyro-balanced feet"},
    {"Foot Fitting", "Sprint servos, speed +10"},  {"Foot Fitting", "Magnetic soles"},
};

inline constexpr Row kAccessoriesBody[] = {
    {"Body Fitting", "Armour plates, 60MDC"},
    {"Body Fitting", "Built-in radio, 30km"},
    {"Body Fitting", "Radar sense, 1km"},
    {"Body Fitting", "Air tank, 2 hours"},
    {"Body Fitting", "Targeting eye, +1 to strike"},
    {"Body Fitting", "Poison-filter gut"},
    {"Body Fitting", "Spare PPE battery bay"},
};

inline constexpr Row kCybernetics[] = {
    {"Cybernetics", "Zoom-lens eye"},
    {"Cybernetics", "Inner-ear timepiece"},
    {"Cybernetics", "Bone compass"},
    {"Cybernetics", "Pulse and breath monitor"},
    {"Cybernetics", "Speech translator chip"},
    {"Cybernetics", "Jaw radio"},
    {"Cybernetics", "Filter lungs"},
    {"Cybernetics", "Noise-damped ears"},
    {"Cybernetics", "Dark-sight lens"},
    {"Cybernetics", "Data plug at the temple"},
    {"Cybernetics", "Depth sense"},
    {"Cybernetics", "Truth sensor"},
};

inline constexpr Row kSpellsLevel1[] = {
    {"Spell Level 1", "Spark of Light"}, {"Spell Level 1", "Numbing Touch"},
    {"Spell Level 1", "Whispered Word"}, {"Spell Level 1", "Kindle"},
    {"Spell Level 1", "Tie the Knot"},   {"Spell Level 1", "Feather Drop"},
    {"Spell Level 1", "Dust Curtain"},   {"Spell Level 1", "Sense Water"},
    {"Spell Level 1", "Hushed Tread"},   {"Spell Level 1", "Sour the Milk"},
    {"Spell Level 1", "Mend a Tear"},    {"Spell Level 1", "Steady Flame"},
};

inline constexpr Row kSpellsLevel2[] = {
    {"Spell Level 2", "Ice Spear, 2d6MD"},
    {"Spell Level 2", "Cloak of Dusk"},
    {"Spell Level 2", "Stone Hand"},
    {"Spell Level 2", "Lantern of Ghosts"},
    {"Spell Level 2", "Drowsy Fog"},
    {"Spell Level 2", "Hide of Iron, 20MDC"},
    {"Spell Level 2", "Quick Heels"},
    {"Spell Level 2", "Still the Tongue"},
    {"Spell Level 2", "Jumping Sparks, 2d4MD"},
    {"Spell Level 2", "Ward the Door"},
    {"Spell Level 2", "Mud into Stone"},
    {"Spell Level 2", "Far Echo"},
};

inline constexpr Row kSpellsLevel3[] = {
    {"Spell Level 3", "Thunder Fist, 4d6MD"}, {"Spell Level 3", "Hedge of Thorns"},
    {"Spell Level 3", "Storm Call, 5d6MD"},   {"Spell Level 3", "Mist Hound"},
    {"Spell Level 3", "Bone Mail, 50MDC"},    {"Spell Level 3", "Hawk Wings"},
    {"Spell Level 3", "Break the Curse"},     {"Spell Level 3", "Thought Dart, 3d6MD"},
    {"Spell Level 3", "Ash Tongue"},          {"Spell Level 3", "Splinter Stone"},
    {"Spell Level 3", "Close Deep Wounds"},   {"Spell Level 3", "Walk on Rivers"},
};

inline constexpr Row kSpellsLevel4[] = {
    {"Spell Level 4", "Star Hail, 1d6x10MD"}, {"Spell Level 4", "Wake the Ley Storm"},
    {"Spell Level 4", "Send Back the Dead"},  {"Spell Level 4", "Step Out of Time"},
    {"Spell Level 4", "Wyrm Flame, 6d6MD"},   {"Spell Level 4", "Far Gate"},
    {"Spell Level 4", "Quaking Stride"},      {"Spell Level 4", "Mirror of Souls"},
    {"Spell Level 4", "Iron Giant"},          {"Spell Level 4", "Endless Night"},
    {"Spell Level 4", "Ruinous Wish"},        {"Spell Level 4", "Warp Door"},
};

inline constexpr Row kPsionicsMind[] = {
    {"Psionic Mind", "Thought Echo"}, {"Psionic Mind", "Feel the Room"},
    {"Psionic Mind", "Quiet Speech"}, {"Psionic Mind", "Hunch"},
    {"Psionic Mind", "Touch Memory"}, {"Psionic Mind", "Colour of Souls"},
    {"Psionic Mind", "Far Window"},   {"Psionic Mind", "Watcher's Itch"},
    {"Psionic Mind", "Closed Mind"},  {"Psionic Mind", "Perfect Ledger"},
    {"Psionic Mind", "Lie Taste"},    {"Psionic Mind", "Dream Walk"},
};

inline constexpr Row kPsionicsBody[] = {
    {"Psionic Body", "Float"},        {"Psionic Body", "Slow Heart"},
    {"Psionic Body", "Numb Nerve"},   {"Psionic Body", "Cat's Eyes"},
    {"Psionic Body", "Frost Hide"},   {"Psionic Body", "Ember Hide"},
    {"Psionic Body", "Second Wind"},  {"Psionic Body", "Tireless Stride"},
    {"Psionic Body", "Nudge Object"}, {"Psionic Body", "Stillness Sleep"},
    {"Psionic Body", "Iron Grip"},    {"Psionic Body", "Spider Balance"},
};

inline constexpr Row kPsionicsMending[] = {
    {"Psionic Mending", "Warm Hands"},     {"Psionic Mending", "Read the Wound"},
    {"Psionic Mending", "Knit Flesh"},     {"Psionic Mending", "Taste Venom"},
    {"Psionic Mending", "Quick Mend"},     {"Psionic Mending", "Calm the Fearful"},
    {"Psionic Mending", "Cast Out"},       {"Psionic Mending", "Breath Return"},
    {"Psionic Mending", "Set the Bone"},   {"Psionic Mending", "Cleanse Blood"},
    {"Psionic Mending", "Ease the Fever"}, {"Psionic Mending", "Stop the Bleeding"},
};

inline constexpr Row kPsionicsMaster[] = {
    {"Psionic Master", "Thought Spear, 4d6MD"}, {"Psionic Master", "Reshape Flesh"},
    {"Psionic Master", "Blank Slate"},          {"Psionic Master", "Mind Blade, 3d6MD"},
    {"Psionic Master", "Mind Shell, 40MDC"},    {"Psionic Master", "Water Will"},
    {"Psionic Master", "Flame Will"},           {"Psionic Master", "Force Dome"},
    {"Psionic Master", "Ride Another Mind"},    {"Psionic Master", "Storm Will"},
    {"Psionic Master", "Crush at a Glance"},    {"Psionic Master", "Hundred Voices"},
};

}  // namespace built_in

struct Table {
    std::string_view name;      // in a rules file's [tables.NAME], and in Common's take_tables
    std::string_view called;    // in the stand-in's messages: "spells level 2"
    std::span<const Row> rows;  // the built-in rows
    const char* drawn_by;       // who draws from it, for a printed rules file's comment
    // The fewest different texts (row numbers, when by_row) it may have: the largest set of them
    // a generator draws again until all differ, which a table with fewer could only end at the
    // draw bound (kMaxDraws).
    std::size_t at_least;
    bool by_row;      // the generator compares the rows' index numbers, not their texts
    const char* why;  // the generator's set, for a message: "the demon mystic draws ..."
};

// In the stand-in's table order: the eight tables of their own operations, then the bionic
// accessories by limb value (0 to 4), the spells by level (1 to 4) and the psionic powers by
// category (0 to 3).
inline constexpr std::array<Table, 21> kTables = {{
    {"damage", "damage", built_in::kDamage,
     "natural weapons: the predator draws two (so does the monster's predator class)", 2, true,
     "the predator draws two natural weapons until their row numbers differ"},
    {"abilities", "abilities", built_in::kAbilities, "abilities: the predator draws two", 2, true,
     "the predator draws two abilities until their row numbers differ"},
    {"magic", "magic", built_in::kMagic,
     "magic: the predator draws two that differ, the demon mystic five that all differ, the "
     "master sorcerer one",
     5, false, "the demon mystic draws five magic powers until all five differ"},
    {"food", "food", built_in::kFood, "food: the predator draws one", 1, false, ""},
    {"orientation", "orientation", built_in::kOrientation, "how it hunts: the predator draws one",
     1, false, ""},
    {"weakness", "weakness", built_in::kWeakness,
     "weaknesses: the predator and the demon mystic draw one", 1, false, ""},
    {"bionic_limbs", "bionic limbs", built_in::kBionicLimbs,
     "bionic limbs: the cyborg draws two; three texts take an accessory", 1, false, ""},
    {"cybernetics", "cybernetics", built_in::kCybernetics,
     "cybernetics: the cyborg draws two that differ", 2, false,
     "the cyborg draws two cybernetics until their texts differ"},
    {"bionic_accessories_0", "bionic accessories, hand", built_in::kAccessoriesHand,
     "accessories of the limb \"Hand- 10MDC\"", 1, false, ""},
    {"bionic_accessories_1", "bionic accessories, hand and arm", built_in::kAccessoriesHandArm,
     "accessories of the limb \"Hand and Arm- 50MDC\"", 1, false, ""},
    {"bionic_accessories_2", "bionic accessories, leg", built_in::kAccessoriesLeg,
     "accessories of a leg: no generator draws from it", 1, false, ""},
    {"bionic_accessories_3", "bionic accessories, leg and foot", built_in::kAccessoriesLegFoot,
     "accessories of the limb \"Leg and Foot- 85MDC\"", 1, false, ""},
    {"bionic_accessories_4", "bionic accessories, body", built_in::kAccessoriesBody,
     "body accessories: the cyborg draws one", 1, false, ""},
    {"spells_1", "spells level 1", built_in::kSpellsLevel1,
     "level 1 spells, drawn by a 1d4 level (cyborg, ley-line walker, sorcerer)", 1, false, ""},
    {"spells_2", "spells level 2", built_in::kSpellsLevel2,
     "level 2 spells, drawn by a 1d4 level (cyborg, ley-line walker, sorcerer); the psionic "
     "mage draws four",
     1, false, ""},
    {"spells_3", "spells level 3", built_in::kSpellsLevel3,
     "level 3 spells, drawn by a 1d4 level (cyborg, ley-line walker, sorcerer)", 1, false, ""},
    {"spells_4", "spells level 4", built_in::kSpellsLevel4,
     "level 4 spells, drawn by a 1d4 level (cyborg, ley-line walker, sorcerer)", 1, false, ""},
    {"psionics_0", "psionics, mind", built_in::kPsionicsMind,
     "mind powers: the master psionicist may draw six that all differ, the psionic mage two", 6,
     false, "the master psionicist draws six powers of a category until all six differ"},
    {"psionics_1", "psionics, body", built_in::kPsionicsBody,
     "body powers: the master psionicist may draw six that all differ, the psionic mage two", 6,
     false, "the master psionicist draws six powers of a category until all six differ"},
    {"psionics_2", "psionics, mending", built_in::kPsionicsMending,
     "mending powers: the master psionicist may draw six that all differ, the psionic mage two", 6,
     false, "the master psionicist draws six powers of a category until all six differ"},
    {"psionics_3", "psionics, master", built_in::kPsionicsMaster,
     "master powers: the master psionicist draws six that all differ, the psionic mage two", 6,
     false, "the master psionicist draws six master powers until all six differ"},
}};

// Where the tables of the numbered operations start.
inline constexpr std::size_t kFirstAccessoryTable = 8;  // + bionic_limbs value
inline constexpr std::size_t kFirstSpellTable = 13;     // + level - 1
inline constexpr std::size_t kFirstPsionicTable = 17;   // + psionic_cat value

// The 21 names, in table order.
inline constexpr auto kTableNames = [] {
    std::array<std::string_view, kTables.size()> names{};
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = kTables[i].name;
    return names;
}();

// The table of `name`, or kTables.size() when none has it.
constexpr std::size_t TableOf(std::string_view name) {
    std::size_t t = 0;
    while (t < kTables.size() && kTables[t].name != name)
        ++t;
    return t;
}

// Every built-in table has more rows than the no-repeat rule withholds (two or more), at most
// kMaxRows, and a title and text that fit their fields.
static_assert([] {
    const auto size = [](const char* s) {
        std::size_t n = 0;
        while (s[n] != '\0')
            ++n;
        return n + 1;
    };
    for (const Table& table : kTables) {
        if (table.rows.size() < 2 || table.rows.size() > kMaxRows) return false;
        for (const Row& row : table.rows) {
            if (size(row.title) > kTitleField || size(row.text) > kTextField) return false;
        }
    }
    return true;
}());

// A text that a generator tests by exact equality, and what a table without it changes.
struct TestedText {
    std::size_t table;  // kTables position
    const char* text;
    const char* without;  // "no natural weapon raises the creature score by 1"
};

// generators/predator.cpp (ApplyDamageEntry, the Great Hearing count) and
// generators/monster.cpp (the limbs that take an accessory).
inline constexpr TestedText kTestedTexts[] = {
    {TableOf("damage"), kTentacles, "no natural weapon raises the predator's creature score by 1"},
    {TableOf("damage"), kPrehensileTail, "no prehensile tail gives the predator an extra attack"},
    {TableOf("damage"), kClawedTail, "no clawed tail gives the predator an extra attack"},
    {TableOf("damage"), kHorn, "no horn adds 3d6 to the predator's MDC"},
    {TableOf("abilities"), kGreatHearing, "no ability adds 1 to the predator's first bonus"},
    {TableOf("bionic_limbs"), kHandLimb,
     "no cyborg limb gets a hand accessory note ([tables.bionic_accessories_0] goes unused)"},
    {TableOf("bionic_limbs"), kHandAndArmLimb,
     "no cyborg limb gets an arm accessory note ([tables.bionic_accessories_1] goes unused)"},
    {TableOf("bionic_limbs"), kLegAndFootLimb,
     "no cyborg limb gets a foot accessory note ([tables.bionic_accessories_3] goes unused)"},
};

// Every tested text stands in its table's built-in rows.
static_assert([] {
    for (const TestedText& tested : kTestedTexts) {
        bool found = false;
        for (const Row& row : kTables[tested.table].rows)
            found = found || std::string_view(row.text) == tested.text;
        if (!found) return false;
    }
    return true;
}());

}  // namespace vocabulary
