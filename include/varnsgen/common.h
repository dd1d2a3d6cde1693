// The rules library `Common`: the fifteen operations the plug-in imports from it.
//
// Names and parameter types are the link names on both platforms (on Windows through the
// decorated import names of plugin/common-imports.def), so everything here stays at global scope
// and no signature may change. Return types are not part of a link name; the plug-in reads only
// the results of Speed() and Compare().
//
// Each Find operation fills the entry it is handed: it writes a NUL-terminated `title` and
// `text` and may leave the bytes behind the NULs alone. The plug-in calls these operations from
// whatever thread runs a generator; the library decides how far that is safe to do at once.
#pragma once

#include <varnsgen/record.h>

// The limb a bionic accessory fits: 0, 1 and 3 go with the limbs "Hand- 10MDC",
// "Hand and Arm- 50MDC" and "Leg and Foot- 85MDC"; 4 is an accessory not tied to a limb.
// Passed by value as a 32-bit integer.
enum bionic_limbs : int {
    limb_hand = 0,
    limb_hand_and_arm = 1,
    limb_leg = 2,
    limb_leg_and_foot = 3,
    limb_body = 4,
};

// A category of psionic powers, 0 to 3. Passed by value as a 32-bit integer.
enum psionic_cat : int {
    psionic_mind = 0,
    psionic_body = 1,
    psionic_mending = 2,
    psionic_master = 3,
};

// Natural weapons. Sets `index` on every call to a number naming the chosen row: equal for the
// same row, different for different rows.
void FindDamage(SpecData& entry, int& index);
// Abilities. `index` as for FindDamage.
void FindAbilities(SpecData& entry, int& index);
void FindMagic(SpecData& entry);
void FindFood(SpecData& entry);
void FindOrientation(SpecData& entry);
void FindWeakness(SpecData& entry);
void FindBionicLimb(SpecData& entry);
void FindCyberneticAccessory(SpecData& entry);
// An accessory for the limb `limb`; the plug-in passes 0, 1, 3 or 4.
void FindBionicAccessory(SpecData& entry, bionic_limbs limb);
// A spell: `place` is the entry's position in its run (0, 1, 2 ...), `level` 1 to 4.
void FindSpells(int place, int level, SpecData& entry);
// A psionic power of category `category`, 0 to 3.
void FindPsionic(psionic_cat category, SpecData& entry);
// A speed score, stored in attributes[7].
int Speed();
// Applies the rules' bonuses to the attribute block (eight ints), the bonus block (five) and
// the extra bonus block (nine), given the host's two inputs. Writes only inside those blocks.
void AttributeBonuses(int* attributes, int* bonuses, int* extra_bonuses, int input_a, int input_b);
// True when the texts are acceptable together; the plug-in draws the whole set again on false.
// Each argument is the `text` field (256 bytes) of an entry.
bool Compare(char* a, char* b, char* c, char* d, char* e);
bool Compare(char* a, char* b, char* c, char* d, char* e, char* f);
