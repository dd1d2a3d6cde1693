// A rules library that does next to nothing, for the plug-in-only benchmark program: every Find
// copies a short fixed row, index slots and texts differ from one call to the next (so every
// redraw loop ends at its first draw), Compare accepts, Speed is constant. What a generator costs
// with it is the plug-in's own work.
#include <varnsgen/common.h>

#include <cstring>

namespace {

thread_local int t_calls = 0;

// Texts alternate, so any two draws in a row differ.
int Fill(SpecData& entry) {
    static const char kTitle[] = "Entry";
    static const char kTexts[2][4] = {"One", "Two"};
    const int call = t_calls++;
    std::memcpy(entry.title, kTitle, sizeof kTitle);
    std::memcpy(entry.text, kTexts[call & 1], sizeof kTexts[0]);
    return call;
}

}  // namespace

void FindDamage(SpecData& entry, int& index) {
    index = Fill(entry);
}
void FindAbilities(SpecData& entry, int& index) {
    index = Fill(entry);
}
void FindMagic(SpecData& entry) {
    Fill(entry);
}
void FindFood(SpecData& entry) {
    Fill(entry);
}
void FindOrientation(SpecData& entry) {
    Fill(entry);
}
void FindWeakness(SpecData& entry) {
    Fill(entry);
}
void FindBionicLimb(SpecData& entry) {
    Fill(entry);
}
void FindCyberneticAccessory(SpecData& entry) {
    Fill(entry);
}
void FindBionicAccessory(SpecData& entry, bionic_limbs) {
    Fill(entry);
}
void FindSpells(int, int, SpecData& entry) {
    Fill(entry);
}
void FindPsionic(psionic_cat, SpecData& entry) {
    Fill(entry);
}
int Speed() {
    return 12;
}
void AttributeBonuses(int*, int*, int*, int, int) {}
bool Compare(char*, char*, char*, char*, char*) {
    return true;
}
bool Compare(char*, char*, char*, char*, char*, char*) {
    return true;
}
