// A rules library whose numbers spread over the whole int range: Speed and AttributeBonuses
// write values from a hash of a call counter, so every field they fill takes a different value
// almost every time. The host's summary must stay small against it. The Find operations give
// short fixed rows (and differing index slots and texts, so redraws end), Compare accepts.
#include <cstdint>
#include <cstring>

#include "tests/support/filled_rules.h"

namespace {

thread_local std::uint64_t t_calls = 0;

int Spread() {
    std::uint64_t z = ++t_calls * 0x9e3779b97f4a7c15u;  // splitmix64's finaliser
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    z ^= z >> 31;
    return static_cast<int>(static_cast<std::uint32_t>(z));
}

}  // namespace

int FillEntry(SpecData& entry) {
    static const char kTexts[2][4] = {"One", "Two"};
    const int call = static_cast<int>(++t_calls & 0x7fffffff);
    std::memcpy(entry.title, "Entry", 6);
    std::memcpy(entry.text, kTexts[call & 1], sizeof kTexts[0]);
    return call;
}

int Speed() {
    return Spread();
}
void AttributeBonuses(int* attributes, int* bonuses, int* extra_bonuses, int, int) {
    for (int i = 0; i < 8; ++i)
        attributes[i] = Spread();
    for (int i = 0; i < 5; ++i)
        bonuses[i] = Spread();
    for (int i = 0; i < 9; ++i)
        extra_bonuses[i] = Spread();
}
