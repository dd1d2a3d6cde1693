// A rules library that does next to nothing, for the plug-in-only benchmarks: every Find
// copies a short fixed row, index slots and texts differ from one call to the next (so every
// redraw loop ends at its first draw), Compare accepts, Speed is constant. What a generator costs
// with it is the plug-in's own work. On Windows it is built as a Common.dll of its own.
#include "bench/null_rules.h"

#include <cstring>

#include "tests/support/filled_rules.h"

namespace {

thread_local int t_calls = 0;

}  // namespace

void ResetNullRules() {
    t_calls = 0;
}

// Texts alternate, so any two draws in a row differ.
int FillEntry(SpecData& entry) {
    static const char kTitle[] = "Entry";
    static const char kTexts[2][4] = {"One", "Two"};
    const int call = t_calls++;
    std::memcpy(entry.title, kTitle, sizeof kTitle);
    std::memcpy(entry.text, kTexts[call & 1], sizeof kTexts[0]);
    return call;
}

int Speed() {
    return 12;
}
void AttributeBonuses(int*, int*, int*, int, int) {}
