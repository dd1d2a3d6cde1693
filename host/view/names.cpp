/*
 * Holds the word lists behind invented names and turns a seed, an index and a kind into one
 * position in each of a table's two lists. AppendName passes the list sizes to PickName, which
 * hashes its arguments with Mix and has Scaled bring each half of the hash into range, and the
 * words at those positions are then appended. Nothing is stored between calls, so equal arguments
 * and equal tables give equal names. The picks are positions, so reordering a list, or adding to
 * it, changes the names that existing seeds give.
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

// A beast as a hunter would name it: "the Ash-backed" and "Stalker".
constexpr std::array<std::string_view, 32> kBeastLooks = {
    "the Ash-backed",    "the Hollow-eyed",   "the Bramble-hided", "the Long-jawed",
    "the Split-tongued", "the Moss-coated",   "the Soot-winged",   "the Glass-clawed",
    "the Three-horned",  "the Pale",          "the Rust-maned",    "the Crooked",
    "the Marsh-bred",    "the Silent",        "the Bone-crested",  "the Scab-shelled",
    "the Red-gummed",    "the Tar-footed",    "the Smoke-furred",  "the Barbed",
    "the Night-sided",   "the Cinder-eyed",   "the Hook-tailed",   "the Quill-backed",
    "the Thorn-toothed", "the Low-bellied",   "the Salt-crusted",  "the Wet-lipped",
    "the Ridge-spined",  "the Ember-flanked", "the Many-kneed",    "the Grey-masked",
};

// These stand in the epithet place, so a beast reads look first and kind second, as in "the Pale
// Stalker"; 32 looks and 24 kinds make 768 pairs.
constexpr std::array<std::string_view, 24> kBeastKinds = {
    "Stalker", "Prowler", "Gnawer",  "Lurker",  "Strider",  "Mauler",   "Skulker",   "Render",
    "Waiter",  "Drifter", "Creeper", "Howler",  "Burrower", "Climber",  "Scavenger", "Rooter",
    "Grazer",  "Wader",   "Ripper",  "Sleeper", "Watcher",  "Shambler", "Tracker",   "Hunter",
};

// Supernatural beings: names no mouth shapes easily, and what they are known by.
constexpr std::array<std::string_view, 40> kBeingNames = {
    "Vhorask",  "Ulthessa", "Skarnoth", "Myrvel",   "Zhaedrin", "Orthuun",  "Kessaphine",
    "Draveth",  "Ixmoor",   "Quathel",  "Nhalveth", "Sorrugan", "Thessik",  "Valgorre",
    "Yzhrenna", "Bhorlak",  "Cuthraxa", "Elvaroth", "Grimmask", "Hestrael", "Irrovane",
    "Jhadrekk", "Lothvarn", "Morrisek", "Nuvessa",  "Ophrain",  "Pyrrhak",  "Rhunnel",
    "Sevarith", "Torvanox", "Umbrith",  "Vessarak", "Wythmor",  "Xarnoth",  "Yalthuun",
    "Zebrakh",  "Aethrox",  "Bralvenn", "Chezzra",  "Dromathe",
};

constexpr std::array<std::string_view, 24> kBeingTitles = {
    "the Unbidden",        "of the Ninth Pit",    "the Bargainer",     "Who Waits Below",
    "the Thrice-Bound",    "of the Ashen Court",  "the Hungering",     "the Unwept",
    "of the Drowned Gate", "the Patient Flame",   "the Pale Debtor",   "of the Split Moon",
    "the Whisperer",       "the Unnamed Seventh", "of the Long Night", "the Bone-Crowned",
    "the Far-Summoned",    "of Broken Stairs",    "the Oathbreaker",   "the Cold Guest",
    "of the Quiet Rift",   "the Many-Voiced",     "the Unrepentant",   "of the Last Ember",
};

// BuiltInNames indexes this by the numeric value of Kind, so the rows must stay in that enum's
// order: humans, predators, monsters. The spans point into the constant arrays above, which last
// as long as the program.
constexpr std::array<NameTable, kKinds.size()> kBuiltIn = {{
    {kFirst, kEpithets},
    {kBeastLooks, kBeastKinds},
    {kBeingNames, kBeingTitles},
}};

// splitmix64's finaliser.
constexpr std::uint64_t Mix(std::uint64_t z) {
    // Each step, a xor with a right shift or a product with an odd constant, can be undone modulo
    // 2^64, so different inputs never give the same result.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Mixed into the seed so that the names' hash is varns-roll's own, unlike any source that
// starts from the same seed.
constexpr std::uint64_t kNameMix = 0x4E616D6573566172ull;
// Mixed in with a character's kind, for every kind but humans.
constexpr std::uint64_t kKindMix = 0x4B696E644E616D65ull;

// A number from 0 to n - 1 out of 32 random bits.
std::size_t Scaled(std::uint64_t bits32, std::size_t n) {
    // Multiplying and keeping the high half needs no division and stays below n: for n = 48,
    // 0x80000000 gives 24 and 0xFFFFFFFF gives 47. `bits32` must be below 2^32, or the result
    // could reach n. With n = 0 the result is 0.
    return static_cast<std::size_t>((bits32 * static_cast<std::uint64_t>(n)) >> 32);
}

}  // namespace

const NameTable& BuiltInNames(Kind kind) {
    return kBuiltIn[static_cast<std::size_t>(kind)];
}

NamePick PickName(std::uint32_t seed, long long index, std::size_t first, std::size_t epithets,
                  Kind kind) {
    // The seed is hashed before the index joins it. With a bare xor of the two, seed 1 with index
    // 2 and seed 2 with index 1 would both start from 3 and share a name.
    std::uint64_t start = Mix(seed ^ kNameMix);
    // Humans keep the names they always had; the other kinds hash their kind in.
    if (kind != Kind::human) start = Mix(start ^ (kKindMix + static_cast<std::uint64_t>(kind)));
    const std::uint64_t h = Mix(start ^ static_cast<std::uint64_t>(index));
    // The high half picks the first name and the low half the epithet, so neither choice fixes the
    // other, and a change in the number of epithets leaves the first names as they were.
    return {Scaled(h >> 32, first), Scaled(h & 0xFFFFFFFFu, epithets)};
}

void AppendName(std::string& out, const NameTable& names, std::uint32_t seed, long long index,
                Kind kind) {
    // A table without first names adds nothing at all, not even an epithet; past this check
    // pick.first is a valid position.
    if (names.first.empty()) return;
    const NamePick pick = PickName(seed, index, names.first.size(), names.epithets.size(), kind);
    out += names.first[pick.first];
    // PickName gives position 0 for an empty list, which must not be read; returning before the
    // space also keeps a lone first name free of a trailing blank.
    if (names.epithets.empty()) return;
    out += ' ';
    out += names.epithets[pick.epithet];
}

}  // namespace host
