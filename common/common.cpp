// The stand-in rules library's fifteen operations (rules in common/stand_in.h).
#include "rules/common.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "common/stand_in.h"

namespace {

using stand_in::Row;
using stand_in::Table;

// The library's own random source, one per thread: xorshift64*, seeded at its first use from the
// clock, a process-wide counter and the thread's own storage address, so threads that start in
// the same instant still draw apart.
struct Random {
    std::uint64_t state;
};

thread_local Random t_random = {0};

std::uint64_t Mix(std::uint64_t z) {  // splitmix64's finaliser
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t NextBits() {
    Random& random = t_random;
    if (random.state == 0) {
        static std::atomic<std::uint64_t> threads{0};
        const auto now =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count() ^
                                       std::chrono::system_clock::now().time_since_epoch().count());
        random.state =
            Mix(now ^ Mix(threads.fetch_add(1) + 1) ^ reinterpret_cast<std::uintptr_t>(&random));
        if (random.state == 0) random.state = 1;
    }
    random.state ^= random.state >> 12;
    random.state ^= random.state << 25;
    random.state ^= random.state >> 27;
    return random.state * 0x2545F4914F6CDD1Dull;
}

// A number from 0 to n - 1; n is small, so the top 32 bits scaled down carry no visible bias.
std::size_t Below(std::size_t n) {
    return static_cast<std::size_t>(((NextBits() >> 32) * static_cast<std::uint64_t>(n)) >> 32);
}

int Die(int sides) {
    return static_cast<int>(Below(static_cast<std::size_t>(sides))) + 1;
}

// Per thread and table: its latest picks (a ring), which it does not deal again.
struct Recent {
    std::size_t rows[stand_in::kNoRepeat];
    std::size_t count;  // picks held, at most kNoRepeat
    std::size_t next;   // ring position of the next pick
};

thread_local Recent t_recent[stand_in::kTableCount] = {};

// Spells drawn in the current run, per level table: bit i set when row i was dealt.
thread_local std::uint64_t t_run[4] = {};

std::size_t TableId(const Table& table) {
    std::size_t count = 0;
    const Table* all = stand_in::AllTables(count);
    return static_cast<std::size_t>(&table - all);
}

bool Held(const Recent& recent, std::size_t row) {
    for (std::size_t i = 0; i < recent.count; ++i) {
        if (recent.rows[i] == row) return true;
    }
    return false;
}

// The k-th row (0-based) among those that `excluded` lets through.
template <typename Excluded>
std::size_t NthAllowed(const Table& table, std::size_t k, Excluded excluded) {
    for (std::size_t row = 0; row < table.size; ++row) {
        if (excluded(row)) continue;
        if (k-- == 0) return row;
    }
    return 0;  // not reached: k counts allowed rows
}

// Picks a row that is none of the table's latest picks on this thread, and remembers it.
std::size_t Deal(const Table& table) {
    Recent& recent = t_recent[TableId(table)];
    const std::size_t hold =
        stand_in::kNoRepeat < table.size ? stand_in::kNoRepeat : table.size - 1;
    const std::size_t row = NthAllowed(table, Below(table.size - recent.count),
                                       [&](std::size_t r) { return Held(recent, r); });
    if (hold > 0) {
        if (recent.count < hold) {
            recent.rows[recent.count++] = row;
            recent.next = recent.count % hold;
        } else {
            recent.rows[recent.next] = row;
            recent.next = (recent.next + 1) % hold;
        }
    }
    return row;
}

// Copies a row's title and text, each with its NUL and nothing more.
void Copy(SpecData& entry, const Row& row) {
    std::memcpy(entry.title, row.title, std::strlen(row.title) + 1);
    std::memcpy(entry.text, row.text, std::strlen(row.text) + 1);
}

std::size_t Fill(SpecData& entry, const Table& table) {
    const std::size_t row = Deal(table);
    Copy(entry, table.rows[row]);
    return row;
}

// Whether two text fields hold the same text, reading neither past its 256 bytes.
bool SameText(const char* a, const char* b) {
    return std::strncmp(a, b, sizeof(SpecData::text)) == 0;
}

bool AllDiffer(const char* const* texts, int n) {
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (SameText(texts[i], texts[j])) return false;
        }
    }
    return true;
}

// B(s) of the bonus rule: (s - 14) / 2 from a score of 16 up, else 0.
int Bonus(int score) {
    return score >= 16 ? (score - 14) / 2 : 0;
}

int WrapAdd(int a, int b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

void FindDamage(SpecData& entry, int& index) {
    index = static_cast<int>(Fill(entry, stand_in::DamageTable()));
}

void FindAbilities(SpecData& entry, int& index) {
    index = static_cast<int>(Fill(entry, stand_in::AbilitiesTable()));
}

void FindMagic(SpecData& entry) {
    Fill(entry, stand_in::MagicTable());
}
void FindFood(SpecData& entry) {
    Fill(entry, stand_in::FoodTable());
}
void FindOrientation(SpecData& entry) {
    Fill(entry, stand_in::OrientationTable());
}
void FindWeakness(SpecData& entry) {
    Fill(entry, stand_in::WeaknessTable());
}
void FindBionicLimb(SpecData& entry) {
    Fill(entry, stand_in::BionicLimbTable());
}
void FindCyberneticAccessory(SpecData& entry) {
    Fill(entry, stand_in::CyberneticTable());
}

void FindBionicAccessory(SpecData& entry, bionic_limbs limb) {
    Fill(entry, stand_in::BionicAccessoryTable(static_cast<int>(limb)));
}

void FindSpells(int place, int level, SpecData& entry) {
    const Table& table = stand_in::SpellTable(level);
    const std::size_t level_index = TableId(table) - TableId(stand_in::SpellTable(1));
    if (place == 0) {
        for (std::uint64_t& run : t_run)
            run = 0;
    }
    std::uint64_t& run = t_run[level_index];
    const auto used = [&](std::size_t r) { return r < 64 && (run >> r & 1u) != 0; };
    std::size_t left = 0;
    for (std::size_t r = 0; r < table.size; ++r)
        left += used(r) ? 0 : 1;
    if (left == 0) {  // every spell of the level is in the run already: start over
        run = 0;
        left = table.size;
    }
    const std::size_t row = NthAllowed(table, Below(left), used);
    if (row < 64) run |= std::uint64_t{1} << row;
    Copy(entry, table.rows[row]);
}

void FindPsionic(psionic_cat category, SpecData& entry) {
    Fill(entry, stand_in::PsionicTable(static_cast<int>(category)));
}

int Speed() {
    return Die(6) + Die(6) + 6;
}

void AttributeBonuses(int* attributes, int* bonuses, int* extra_bonuses, int input_a, int input_b) {
    bonuses[2] = WrapAdd(Bonus(attributes[0]), input_a);
    bonuses[3] = WrapAdd(Bonus(attributes[1]), input_a);
    bonuses[4] = WrapAdd(Bonus(attributes[7]), input_b);
    for (int i = 0; i < 8; ++i)
        extra_bonuses[i] = Bonus(attributes[i]);
    extra_bonuses[8] = WrapAdd(input_a, input_b);
}

bool Compare(char* a, char* b, char* c, char* d, char* e) {
    const char* texts[] = {a, b, c, d, e};
    return AllDiffer(texts, 5);
}

bool Compare(char* a, char* b, char* c, char* d, char* e, char* f) {
    const char* texts[] = {a, b, c, d, e, f};
    return AllDiffer(texts, 6);
}
