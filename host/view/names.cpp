/*
 * Turns a seed and an index into a name by hashing, with no state kept between calls. PickName()
 * scales the two halves of one hash to list positions, and AppendName() looks them up. Names
 * therefore depend on the lists' sizes and order as well: adding, removing or moving an entry
 * changes the names that known seeds give.
 */
#include "host/view/names.h"

#include <array>

namespace host {
namespace {

// Invented for varns-roll; none of them is anybody's in particular.
constexpr std::array<std::string_view, 48> kFirst = {
    "Aubrel",  "Cendra",  "Dorvik", "Elsmae",  "Fennick", "Gisra",   "Hollin",  "Ivesse",
    "Jorrun",  "Kessa",   "Lusk",   "Mirelle", "Narro",   "Ottilde", "Pryna",   "Quillon",
    "Ravic",   "Sorrel",  "Tamsk",  "Ulvey",   "Vessa",   "Wendric", "Yarro",   "Zenna",
    "Brannoc", "Ilsevar", "Tobren", "Yselle",  "Garrow",  "Pellin",  "Quennet", "Orvane",
    "Hask",    "Merrow",  "Tilde",  "Corvin",  "Anselk",  "Bree",    "Drusk",   "Evvie",
    "Forran",  "Gannet",  "Isk",    "Lorn",    "Maddock", "Nell",    "Odrin",   "Perrik",
};

constexpr std::array<std::string_view, 32> kEpithets = {
    "the Quiet",      "of the Marsh",      "Ashhand",          "the Unbought",
    "Saltborn",       "the Twice-Drowned", "of Nine Lanterns", "Gravelvoice",
    "the Patient",    "Half-Moon",         "the Lesser",       "of the Long Road",
    "Coldwater",      "the Tallow-Maker",  "Threefingers",     "the Unlucky",
    "of Brackenfold", "Emberwake",         "the Grey",         "Stillwater",
    "the Borrowed",   "of the East Stair", "Mothwing",         "the Unhurried",
    "Hollowbell",     "the Oathless",      "Ironroot",         "of Little Harrow",
    "the Red-Handed", "Nightsalt",         "the Mended",       "Kettleburn",
};

constexpr NameTable kBuiltIn{kFirst, kEpithets};

// splitmix64's finaliser.
constexpr std::uint64_t Mix(std::uint64_t z) {
    // Each step can be undone (the multipliers are odd), so different inputs give different
    // outputs.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Mixed into the seed so that the names' hash is varns-roll's own, unlike any source that
// starts from the same seed.
constexpr std::uint64_t kNameMix = 0x4E616D6573566172ull;

// A number from 0 to n - 1 out of 32 random bits.
std::size_t Scaled(std::uint64_t bits32, std::size_t n) {
    // With n = 48, 0x80000000 gives 24 and 0xFFFFFFFF gives 47, so the result stays below n. An n
    // of 0 gives 0.
    return static_cast<std::size_t>((bits32 * static_cast<std::uint64_t>(n)) >> 32);
}

}  // namespace

const NameTable& BuiltInNames() {
    return kBuiltIn;
}

NamePick PickName(std::uint32_t seed, long long index, std::size_t first, std::size_t epithets) {
    // The seed is mixed before the index joins it. With a plain seed ^ index, seed 2 with index 3
    // and seed 3 with index 2 would share a name.
    const std::uint64_t h = Mix(Mix(seed ^ kNameMix) ^ static_cast<std::uint64_t>(index));
    // Separate halves, so the first name does not settle the epithet.
    return {Scaled(h >> 32, first), Scaled(h & 0xFFFFFFFFu, epithets)};
}

void AppendName(std::string& out, const NameTable& names, std::uint32_t seed, long long index) {
    // Without first names nothing is appended, not even an epithet.
    if (names.first.empty()) return;
    const NamePick pick = PickName(seed, index, names.first.size(), names.epithets.size());
    out += names.first[pick.first];
    // Leaves before the space is added, so a name without an epithet has no trailing blank.
    if (names.epithets.empty()) return;
    out += ' ';
    out += names.epithets[pick.epithet];
}

}  // namespace host
