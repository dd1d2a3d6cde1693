// The eleven Find operations and both Compare overloads of a small stand-in rules library, for
// the test and benchmark libraries whose only interest is what their entries hold. The one
// source file of such a library includes this header and defines `int FillEntry(SpecData&
// entry)` (fills the entry and returns the number for the index slot), Speed and
// AttributeBonuses. Every Find fills through FillEntry; Compare accepts every set.
#pragma once

#include <varnsgen/common.h>

int FillEntry(SpecData& entry);

void FindDamage(SpecData& entry, int& index) {
    index = FillEntry(entry);
}
void FindAbilities(SpecData& entry, int& index) {
    index = FillEntry(entry);
}
void FindMagic(SpecData& entry) {
    FillEntry(entry);
}
void FindFood(SpecData& entry) {
    FillEntry(entry);
}
void FindOrientation(SpecData& entry) {
    FillEntry(entry);
}
void FindWeakness(SpecData& entry) {
    FillEntry(entry);
}
void FindBionicLimb(SpecData& entry) {
    FillEntry(entry);
}
void FindCyberneticAccessory(SpecData& entry) {
    FillEntry(entry);
}
void FindBionicAccessory(SpecData& entry, bionic_limbs) {
    FillEntry(entry);
}
void FindSpells(int, int, SpecData& entry) {
    FillEntry(entry);
}
void FindPsionic(psionic_cat, SpecData& entry) {
    FillEntry(entry);
}
bool Compare(char*, char*, char*, char*, char*) {
    return true;
}
bool Compare(char*, char*, char*, char*, char*, char*) {
    return true;
}
