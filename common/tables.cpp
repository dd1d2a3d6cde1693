// The stand-in's tables. Every text that the plug-in tests by exact equality stands here exactly
// as the plug-in spells it; the rest is our own.
#include <array>
#include <cstddef>

#include "common/stand_in.h"

namespace stand_in {
namespace {

// Every title fits 16 bytes and every text 256, each with its NUL.
template <std::size_t N>
constexpr bool Fits(const Row (&rows)[N]) {
    // Runs only inside the static_assert below, so a row that is too long stops the build instead
    // of being cut or overrunning a field at run time.
    for (const Row& row : rows) {
        // Both sizes already count the NUL, so the longest title allowed has 15 characters:
        // "Psionic Mending" has 15, measures 16 and just passes; one more letter would fail. The
        // limits match kTitleField and kTextField in common/take_tables.cpp, which hold given rows
        // to the same fields.
        if (row.title_size > 16 || row.text_size > 256) return false;
    }
    return true;
}

// The no-repeat rule needs more rows than it withholds, or a table could run dry; and the
// library's per-thread arrays hold kMaxRows rows of a table.
template <std::size_t N>
constexpr bool Checked(const Row (&rows)[N]) {
    // With 2 rows the rule withholds min(6, 1) = 1 and one row is left to deal. Rows given at run
    // time don't pass through here: CheckTable tests those and accepts a single row.
    return N >= 2 && N <= kMaxRows && Fits(rows);
}

// Row order matters here, as FindDamage reports the position: "Tentacles" is 0 and "Fists" is 13.
// The two "Tail" rows share a title and differ only in text and position, so a title alone doesn't
// identify a row. New rows go at the end if the existing positions are to stay the same.
constexpr Row kDamage[] = {
    {"Tentacles", "1d6+1MD: 1d4+1 Tentacles for arms"},
    {"Tail", "1d4MD: Tail- Prehensile"},
    {"Tail", "2d6MD: Tail- Clawed"},
    {"Horn", "3d4MD: Horn- Triceratop's crown"},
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

// FindAbilities reports these positions, 0 to 14. The text "Great Hearing" also feeds the first
// bonus, which gains one for each such ability (common/labels.h), so rewording it would change a
// number as well as what is shown.
constexpr Row kAbilities[] = {
    {"Ability", "Great Hearing"},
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

constexpr Row kMagic[] = {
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

// Of these 10 rows the no-repeat rule withholds 6 once six picks are made, which leaves 4 to
// choose from. Six different draws in a row need at least 6 rows.
constexpr Row kFood[] = {
    {"Food", "Fresh meat only"},    {"Food", "Eats anything it can kill"},
    {"Food", "Carrion and bones"},  {"Food", "Feeds on PPE, drained from the living"},
    {"Food", "Drinks blood"},       {"Food", "Gnaws ore and stone"},
    {"Food", "Grazes like a bull"}, {"Food", "Feeds on fear; needs no meat"},
    {"Food", "Fish and shellfish"}, {"Food", "Swarms of insects"},
};

// With 9 rows, 3 are left to choose from after six picks, so removing rows here quickly makes the
// order of the draws predictable.
constexpr Row kOrientation[] = {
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

constexpr Row kWeakness[] = {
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

// The first three rows take accessories; the last two do not (the plug-in calls for an
// accessory only on these three exact texts).
constexpr Row kBionicLimbs[] = {
    {"Bionic Limb", "Hand- 10MDC"},         {"Bionic Limb", "Hand and Arm- 50MDC"},
    {"Bionic Limb", "Leg and Foot- 85MDC"}, {"Bionic Limb", "Leg- 60MDC"},
    {"Bionic Limb", "Foot- 20MDC"},
};

// Dealt for `bionic_limbs` 0. Six rows withhold 5, so the first five picks vary and each later one
// is the single row left, which repeats the same cycle of six on that thread.
constexpr Row kAccessoriesHand[] = {
    {"Hand Fitting", "Finger laser, 1d4MD"},  {"Hand Fitting", "Knuckle claws, 1d6MD"},
    {"Hand Fitting", "Lock-pick fingertips"}, {"Hand Fitting", "Palm blade, 1d6MD"},
    {"Hand Fitting", "Crushing grip, 2d4MD"}, {"Hand Fitting", "Fingertip camera"},
};

// Dealt for `bionic_limbs` 1. The five accessory arrays are tied to their limb values only by
// their order in kBuiltIn, not by their titles.
constexpr Row kAccessoriesHandArm[] = {
    {"Arm Fitting", "Forearm plasma tube, 2d6MD"},
    {"Arm Fitting", "Blade that slides from the wrist, 2d4MD"},
    {"Arm Fitting", "Piston punch, 3d6MD"},
    {"Arm Fitting", "Grapple and 30m line"},
    {"Arm Fitting", "Fold-out shield, 40MDC"},
    {"Arm Fitting", "Wrist flamer, 2d6MD"},
};

// The shortest table, for `bionic_limbs` 2: min(6, 3 - 1) = 2 rows are withheld, so from the third
// pick on the order is fixed.
constexpr Row kAccessoriesLeg[] = {
    {"Leg Fitting", "Hidden thigh compartment"},
    {"Leg Fitting", "Spring knees, leaps 8m"},
    {"Leg Fitting", "Knee spike, 1d6MD"},
};

constexpr Row kAccessoriesLegFoot[] = {
    {"Foot Fitting", "Jump thrusters, leaps 15m"}, {"Foot Fitting", "Climbing spikes"},
    {"Foot Fitting", "Heel blade, 2d6MD"},         {"Foot Fitting", "Gyro-balanced feet"},
    {"Foot Fitting", "Sprint servos, speed +10"},  {"Foot Fitting", "Magnetic soles"},
};

// Dealt for `bionic_limbs` 4 and also for values outside 0 to 4, so its rows should make sense
// without a particular limb.
constexpr Row kAccessoriesBody[] = {
    {"Body Fitting", "Armour plates, 60MDC"},
    {"Body Fitting", "Built-in radio, 30km"},
    {"Body Fitting", "Radar sense, 1km"},
    {"Body Fitting", "Air tank, 2 hours"},
    {"Body Fitting", "Targeting eye, +1 to strike"},
    {"Body Fitting", "Poison-filter gut"},
    {"Body Fitting", "Spare PPE battery bay"},
};

constexpr Row kCybernetics[] = {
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

// The title in each row must stay equal to kSpellTitles[0] in common/labels.h, by which a host
// recognises the level; no compile-time check ties the two together. The 12 rows also set how many
// spells of this level one run can deal before it has to repeat.
constexpr Row kSpellsLevel1[] = {
    {"Spell Level 1", "Spark of Light"}, {"Spell Level 1", "Numbing Touch"},
    {"Spell Level 1", "Whispered Word"}, {"Spell Level 1", "Kindle"},
    {"Spell Level 1", "Tie the Knot"},   {"Spell Level 1", "Feather Drop"},
    {"Spell Level 1", "Dust Curtain"},   {"Spell Level 1", "Sense Water"},
    {"Spell Level 1", "Hushed Tread"},   {"Spell Level 1", "Sour the Milk"},
    {"Spell Level 1", "Mend a Tear"},    {"Spell Level 1", "Steady Flame"},
};

constexpr Row kSpellsLevel2[] = {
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

constexpr Row kSpellsLevel3[] = {
    {"Spell Level 3", "Thunder Fist, 4d6MD"}, {"Spell Level 3", "Hedge of Thorns"},
    {"Spell Level 3", "Storm Call, 5d6MD"},   {"Spell Level 3", "Mist Hound"},
    {"Spell Level 3", "Bone Mail, 50MDC"},    {"Spell Level 3", "Hawk Wings"},
    {"Spell Level 3", "Break the Curse"},     {"Spell Level 3", "Thought Dart, 3d6MD"},
    {"Spell Level 3", "Ash Tongue"},          {"Spell Level 3", "Splinter Stone"},
    {"Spell Level 3", "Close Deep Wounds"},   {"Spell Level 3", "Walk on Rivers"},
};

constexpr Row kSpellsLevel4[] = {
    {"Spell Level 4", "Star Hail, 1d6x10MD"}, {"Spell Level 4", "Wake the Ley Storm"},
    {"Spell Level 4", "Send Back the Dead"},  {"Spell Level 4", "Step Out of Time"},
    {"Spell Level 4", "Wyrm Flame, 6d6MD"},   {"Spell Level 4", "Far Gate"},
    {"Spell Level 4", "Quaking Stride"},      {"Spell Level 4", "Mirror of Souls"},
    {"Spell Level 4", "Iron Giant"},          {"Spell Level 4", "Endless Night"},
    {"Spell Level 4", "Ruinous Wish"},        {"Spell Level 4", "Warp Door"},
};

// Category 0. As with the spells, the title has a twin in kPsionicTitles (common/labels.h), and
// both must change together.
constexpr Row kPsionicsMind[] = {
    {"Psionic Mind", "Thought Echo"}, {"Psionic Mind", "Feel the Room"},
    {"Psionic Mind", "Quiet Speech"}, {"Psionic Mind", "Hunch"},
    {"Psionic Mind", "Touch Memory"}, {"Psionic Mind", "Colour of Souls"},
    {"Psionic Mind", "Far Window"},   {"Psionic Mind", "Watcher's Itch"},
    {"Psionic Mind", "Closed Mind"},  {"Psionic Mind", "Perfect Ledger"},
    {"Psionic Mind", "Lie Taste"},    {"Psionic Mind", "Dream Walk"},
};

constexpr Row kPsionicsBody[] = {
    {"Psionic Body", "Float"},        {"Psionic Body", "Slow Heart"},
    {"Psionic Body", "Numb Nerve"},   {"Psionic Body", "Cat's Eyes"},
    {"Psionic Body", "Frost Hide"},   {"Psionic Body", "Ember Hide"},
    {"Psionic Body", "Second Wind"},  {"Psionic Body", "Tireless Stride"},
    {"Psionic Body", "Nudge Object"}, {"Psionic Body", "Stillness Sleep"},
    {"Psionic Body", "Iron Grip"},    {"Psionic Body", "Spider Balance"},
};

// The title fills its 16-byte field exactly with the NUL, so it can't grow by even one character.
constexpr Row kPsionicsMending[] = {
    {"Psionic Mending", "Warm Hands"},     {"Psionic Mending", "Read the Wound"},
    {"Psionic Mending", "Knit Flesh"},     {"Psionic Mending", "Taste Venom"},
    {"Psionic Mending", "Quick Mend"},     {"Psionic Mending", "Calm the Fearful"},
    {"Psionic Mending", "Cast Out"},       {"Psionic Mending", "Breath Return"},
    {"Psionic Mending", "Set the Bone"},   {"Psionic Mending", "Cleanse Blood"},
    {"Psionic Mending", "Ease the Fever"}, {"Psionic Mending", "Stop the Bleeding"},
};

constexpr Row kPsionicsMaster[] = {
    {"Psionic Master", "Thought Spear, 4d6MD"}, {"Psionic Master", "Reshape Flesh"},
    {"Psionic Master", "Blank Slate"},          {"Psionic Master", "Mind Blade, 3d6MD"},
    {"Psionic Master", "Mind Shell, 40MDC"},    {"Psionic Master", "Water Will"},
    {"Psionic Master", "Flame Will"},           {"Psionic Master", "Force Dome"},
    {"Psionic Master", "Ride Another Mind"},    {"Psionic Master", "Storm Will"},
    {"Psionic Master", "Crush at a Glance"},    {"Psionic Master", "Hundred Voices"},
};

// The arrays are listed by hand and Make checks nothing, so an array added to kBuiltIn has to be
// added here too, or its lengths and row count go unchecked.
static_assert(Checked(kDamage) && Checked(kAbilities) && Checked(kMagic) && Checked(kFood) &&
              Checked(kOrientation) && Checked(kWeakness) && Checked(kBionicLimbs) &&
              Checked(kAccessoriesHand) && Checked(kAccessoriesHandArm) &&
              Checked(kAccessoriesLeg) && Checked(kAccessoriesLegFoot) &&
              Checked(kAccessoriesBody) && Checked(kCybernetics) && Checked(kSpellsLevel1) &&
              Checked(kSpellsLevel2) && Checked(kSpellsLevel3) && Checked(kSpellsLevel4) &&
              Checked(kPsionicsMind) && Checked(kPsionicsBody) && Checked(kPsionicsMending) &&
              Checked(kPsionicsMaster));

// N is deduced from the array, so a table's size follows its rows when some are added or removed.
template <std::size_t N>
constexpr Table Make(const char* name, const char* key, const Row (&rows)[N]) {
    // Only the address of the rows is kept, which is enough because the built-in arrays live as
    // long as the library. The null last field selects the no-repeat rule.
    return Table{name, rows, N, key, nullptr};
}

// The order of this array is that of AllTables; the accessors below index into it.
constexpr std::array<Table, kTableCount> kBuiltIn = {
    Make("damage", "damage", kDamage),                                           // 0
    Make("abilities", "abilities", kAbilities),                                  // 1
    Make("magic", "magic", kMagic),                                              // 2
    Make("food", "food", kFood),                                                 // 3
    Make("orientation", "orientation", kOrientation),                            // 4
    Make("weakness", "weakness", kWeakness),                                     // 5
    Make("bionic limbs", "bionic_limbs", kBionicLimbs),                          // 6
    Make("cybernetics", "cybernetics", kCybernetics),                            // 7
    Make("bionic accessories, hand", "bionic_accessories_0", kAccessoriesHand),  // 8 + limb
    Make("bionic accessories, hand and arm", "bionic_accessories_1", kAccessoriesHandArm),
    Make("bionic accessories, leg", "bionic_accessories_2", kAccessoriesLeg),
    Make("bionic accessories, leg and foot", "bionic_accessories_3", kAccessoriesLegFoot),
    Make("bionic accessories, body", "bionic_accessories_4", kAccessoriesBody),
    Make("spells level 1", "spells_1", kSpellsLevel1),  // 12 + level
    Make("spells level 2", "spells_2", kSpellsLevel2),
    Make("spells level 3", "spells_3", kSpellsLevel3),
    Make("spells level 4", "spells_4", kSpellsLevel4),
    Make("psionics, mind", "psionics_0", kPsionicsMind),  // 17 + category
    Make("psionics, body", "psionics_1", kPsionicsBody),
    Make("psionics, mending", "psionics_2", kPsionicsMending),
    Make("psionics, master", "psionics_3", kPsionicsMaster),
};

// The tables the operations deal from: the built-in ones until ReplaceRows gives others.
constinit std::array<Table, kTableCount> g_tables = kBuiltIn;

// These three offsets must follow kBuiltIn by hand: the accessories take 8 to 12, the spells 13 to
// 16 and the psionics 17 to 20. A table inserted before one of these groups moves its offset and
// those after it.
constexpr int kFirstAccessory = 8;
// The position of level 1, not of a level 0, so SpellTable subtracts 1 from the level.
constexpr int kFirstSpell = 13;
constexpr int kFirstPsionic = 17;

}  // namespace

// The pointer is to the live array, so a caller that keeps it sees other rows and sizes after
// ReplaceRows or RestoreBuiltInRows.
const Table* AllTables(std::size_t& count) {
    count = g_tables.size();
    return g_tables.data();
}

// TableNumber searches the keys here and uses the position it finds for ReplaceRows, which works
// because both arrays share one order.
const Table* BuiltInTables(std::size_t& count) {
    // This is always kTableCount, even if kBuiltIn listed fewer entries: the rest would compile as
    // empty tables with null keys, and TableNumber hands each key to strcmp. The constant and the
    // list must change together.
    count = kBuiltIn.size();
    return kBuiltIn.data();
}

// Neither `table` nor `size` is checked here. Take passes positions below kTableCount and skips
// empty row sets, after CheckTable has passed the whole input. The name and key stay, so the table
// is still found by the same key.
void ReplaceRows(std::size_t table, const Row* rows, std::size_t size, const std::uint32_t* up_to) {
    g_tables[table].rows = rows;
    g_tables[table].size = size;
    // Written even when null, so weights from an earlier call don't linger beside new rows.
    // Weights 1, 2 and 3 arrive from Copy as the running totals 1, 3 and 6, one for each row.
    g_tables[table].up_to = up_to;
}

// Take calls this before it puts in new rows, so that tables left out of the new set stop pointing
// at the previous rows, which are freed at its end. ~InUse calls it for the same reason before its
// rows go. Recent picks are not cleared here; Take does that with ForgetRecentPicks.
void RestoreBuiltInRows() {
    // Copies whole entries, so rows, size and weights return together and a size can't be left
    // paired with another table's rows. It allocates nothing, so it can't fail halfway.
    g_tables = kBuiltIn;
}

// Like the accessors after it, this returns the live entry by reference: the reference stays valid
// when rows are replaced, but what it shows changes. The index is the entry's place in kBuiltIn.
const Table& DamageTable() {
    return g_tables[0];
}
const Table& AbilitiesTable() {
    return g_tables[1];
}
const Table& MagicTable() {
    return g_tables[2];
}
const Table& FoodTable() {
    return g_tables[3];
}
const Table& OrientationTable() {
    return g_tables[4];
}
const Table& WeaknessTable() {
    return g_tables[5];
}
const Table& BionicLimbTable() {
    return g_tables[6];
}
const Table& CyberneticTable() {
    return g_tables[7];
}

const Table& BionicAccessoryTable(int limb) {
    // Limb 2 gives 8 + 2 = 10, the leg table; both 9 and -1 give 8 + 4 = 12, the body table. The
    // test on both ends keeps the index inside the accessory group.
    return g_tables[kFirstAccessory + (limb >= 0 && limb <= 4 ? limb : 4)];
}

const Table& SpellTable(int level) {
    // Clamps to the nearest level instead of using one fallback: 0 becomes 1 and deals from
    // position 13, 7 becomes 4 and deals from 16.
    const int clamped = level < 1 ? 1 : (level > 4 ? 4 : level);
    return g_tables[kFirstSpell + clamped - 1];
}

const Table& PsionicTable(int category) {
    // Category 3 gives 17 + 3 = 20, the last position in the array. Values outside the range fall
    // back to the first table of the group, where the accessories fall back to their last: 5 gives
    // 17.
    return g_tables[kFirstPsionic + (category >= 0 && category <= 3 ? category : 0)];
}

}  // namespace stand_in
