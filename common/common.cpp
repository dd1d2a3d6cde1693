// Placeholder rules library: enough to link the plug-in.
#include "rules/common.h"

#include <cstring>

namespace {
void Fill(SpecData& entry, const char* text) {
    std::memcpy(entry.title, "Entry", 6);
    std::strncpy(entry.text, text, sizeof entry.text - 1);
    entry.text[sizeof entry.text - 1] = '\0';
}
int t_counter = 0;
}  // namespace

void FindDamage(SpecData& e, int& i) { Fill(e, "Claw"); i = ++t_counter; }
void FindAbilities(SpecData& e, int& i) { Fill(e, "Ability"); i = ++t_counter; }
void FindMagic(SpecData& e) { Fill(e, t_counter++ % 2 ? "Magic A" : "Magic B"); }
void FindFood(SpecData& e) { Fill(e, "Food"); }
void FindOrientation(SpecData& e) { Fill(e, "Orientation"); }
void FindWeakness(SpecData& e) { Fill(e, "Weakness"); }
void FindBionicLimb(SpecData& e) { Fill(e, "Hand- 10MDC"); }
void FindCyberneticAccessory(SpecData& e) { Fill(e, t_counter++ % 2 ? "Cyber A" : "Cyber B"); }
void FindBionicAccessory(SpecData& e, bionic_limbs) { Fill(e, "Accessory"); }
void FindSpells(int, int, SpecData& e) { Fill(e, "Spell"); }
void FindPsionic(psionic_cat, SpecData& e) { Fill(e, t_counter++ % 2 ? "Psi A" : "Psi B"); }
int Speed() { return 10; }
void AttributeBonuses(int*, int*, int*, int, int) {}
bool Compare(char*, char*, char*, char*, char*) { return true; }
bool Compare(char*, char*, char*, char*, char*, char*) { return true; }
