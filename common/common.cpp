// The stand-in rules library's fifteen operations (rules in common/stand_in.h).
#include <varnsgen/common.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "common/dealt.h"
#include "common/reseed.h"
#include "common/stand_in.h"
#include "plugin/seed_override.h"

namespace {

using stand_in::Row;
using stand_in::Table;

// Everything the library keeps per thread lives in one constant-initialised, trivially
// destructible thread_local (emulated TLS on Windows frees it without running a destructor).
// Each operation fetches its address once, through State(), and hands it down.
//
// Per table: its rows split into those it may deal (`free`, in no particular order) and its
// latest picks (`ring`, oldest first from `next` once full), so that a pick is one draw and one
// swap, whatever the table's size.
// A row number: kMaxRows rows fit 16 bits.
using RowNumber = std::uint16_t;
static_assert(stand_in::kMaxRows <= 65536, "row numbers are kept in 16 bits");

struct Recent {
    RowNumber ring[stand_in::kNoRepeat];  // the latest picks, count of them
    std::uint8_t count;                   // picks held, at most kNoRepeat
    std::uint8_t next;                    // ring position of the next pick
    bool laid;                            // free[] holds the rows (done at first use)
    RowNumber free[stand_in::kMaxRows];   // free[0 .. rows - count - 1]
};

// Per spell level: its rows, those drawn in the current run first.
struct Run {
    RowNumber used;  // rows[0 .. used - 1] are in the run
    bool laid;       // rows[] holds the rows (done at first use)
    RowNumber rows[stand_in::kMaxRows];
};

struct ThreadState {
    std::uint64_t random;           // xorshift64* state; 0 until the thread's first draw seeds it
    std::uint32_t rows_generation;  // g_rows_generation when recent[] and runs[] were valid
    Recent recent[stand_in::kTableCount];
    Run runs[4];
    CommonDrawLog* log;  // where the thread logs the rows it deals, or null
};

constinit thread_local ThreadState t_state = {};
static_assert(std::is_trivially_destructible_v<ThreadState>);

// Moves on each time the tables' rows change (ForgetRecentPicks), so that every thread drops
// the row numbers it kept for the old rows.
std::atomic<std::uint32_t> g_rows_generation{0};

[[gnu::noinline, gnu::cold]] void Forget(ThreadState& state, std::uint32_t generation) {
    std::memset(state.recent, 0, sizeof state.recent);
    std::memset(state.runs, 0, sizeof state.runs);
    state.rows_generation = generation;
}

// The calling thread's state. Kept out of line so that the caller holds the address in a
// register: inlined, the compiler repeats the TLS lookup (a call in a shared library) after
// every call that the operation makes.
[[gnu::noinline]] ThreadState& State() {
    ThreadState& state = t_state;
    const std::uint32_t generation = g_rows_generation.load(std::memory_order_acquire);
    if (state.rows_generation != generation) [[unlikely]]
        Forget(state, generation);
    return state;
}

std::uint64_t Mix(std::uint64_t z) {  // splitmix64's finaliser
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Mixed into a VARNSGEN_SEED value, so that the library's stream is its own and never the
// plug-in's, even though both start from the same number.
constexpr std::uint64_t kOwnSeedMix = 0x436F6D6D6F6E5344ull;

// The first draw seeds the thread's source. With a valid VARNSGEN_SEED, from that value alone,
// so every thread seeded under it starts the same and a host gets whole characters back.
// Without it, from the clock, a process-wide counter and the thread's own storage address, so
// threads that start in the same instant still draw apart.
[[gnu::noinline]] void Seed(ThreadState& state) {
    std::uint32_t seed = 0;
    if (seed_override::SeedFromEnvironment(seed)) {
        state.random = Mix(Mix(seed) ^ kOwnSeedMix);
        if (state.random == 0) state.random = 1;
        return;
    }
    static std::atomic<std::uint64_t> threads{0};
    const auto now =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count() ^
                                   std::chrono::system_clock::now().time_since_epoch().count());
    state.random =
        Mix(now ^ Mix(threads.fetch_add(1) + 1) ^ reinterpret_cast<std::uintptr_t>(&state));
    if (state.random == 0) state.random = 1;
}

// The library's own random source: xorshift64*.
std::uint64_t NextBits(ThreadState& state) {
    if (state.random == 0) Seed(state);
    std::uint64_t x = state.random;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    state.random = x;
    return x * 0x2545F4914F6CDD1Dull;
}

// A number from 0 to n - 1; n is small, so the top 32 bits scaled down carry no visible bias.
std::size_t Below(ThreadState& state, std::size_t n) {
    return static_cast<std::size_t>(((NextBits(state) >> 32) * static_cast<std::uint64_t>(n)) >>
                                    32);
}

// A number from 0 to n - 1 for any n from 1 to 2^32 - 1, without bias: a weighted table's
// total may be large. Lemire's multiply-and-reject.
std::uint32_t Uniform(ThreadState& state, std::uint32_t n) {
    std::uint64_t m = (NextBits(state) >> 32) * n;
    if (static_cast<std::uint32_t>(m) < n) {
        const std::uint32_t reject_below = (0u - n) % n;
        while (static_cast<std::uint32_t>(m) < reject_below)
            m = (NextBits(state) >> 32) * n;
    }
    return static_cast<std::uint32_t>(m >> 32);
}

// The weight of row `r` of a weighted table.
std::uint32_t Weight(const Table& table, std::size_t r) {
    return table.up_to[r] - (r == 0 ? 0 : table.up_to[r - 1]);
}

// A row of a weighted table by its weight: the first whose running total passes a number
// below the whole.
std::size_t Weighed(ThreadState& state, const Table& table) {
    const std::uint32_t at = Uniform(state, table.up_to[table.size - 1]);
    return static_cast<std::size_t>(std::upper_bound(table.up_to, table.up_to + table.size, at) -
                                    table.up_to);
}

int Die(ThreadState& state, int sides) {
    return static_cast<int>(Below(state, static_cast<std::size_t>(sides))) + 1;
}

std::size_t TableId(const Table& table) {
    std::size_t count = 0;
    const Table* all = stand_in::AllTables(count);
    return static_cast<std::size_t>(&table - all);
}

// Fills rows[0 .. n - 1] with 0 to n - 1; once per table and thread, so kept out of the way.
[[gnu::noinline, gnu::cold]] void Lay(RowNumber* rows, std::size_t n) {
    for (std::size_t r = 0; r < n; ++r)
        rows[r] = static_cast<RowNumber>(r);
}

// Picks a row of table `id` that is none of the table's latest picks on this thread, and
// remembers it.
std::size_t Deal(ThreadState& state, const Table& table, std::size_t id) {
    Recent& recent = state.recent[id];
    if (!recent.laid) {
        Lay(recent.free, table.size);
        recent.laid = true;
    }
    // A table of one row deals it every time; the built-in tables all have two or more.
    if (table.size == 1) return 0;
    const std::size_t hold =
        stand_in::kNoRepeat < table.size ? stand_in::kNoRepeat : table.size - 1;
    const std::size_t free = table.size - recent.count;
    const std::size_t i = Below(state, free);
    const RowNumber row = recent.free[i];
    if (recent.count < hold) {  // the last free row takes the dealt row's place
        recent.free[i] = recent.free[free - 1];
        ++recent.count;
    } else {  // the ring is full: its oldest pick is free again, in the dealt row's place
        recent.free[i] = recent.ring[recent.next];
    }
    recent.ring[recent.next] = row;
    const std::size_t next = std::size_t{recent.next} + 1;
    recent.next = static_cast<std::uint8_t>(next == hold ? 0 : next);
    return row;
}

// A place in run.rows from run.used up, by the weights of the rows there.
std::size_t WeighedUnused(ThreadState& state, const Table& table, const Run& run) {
    std::uint32_t whole = 0;
    for (std::size_t i = run.used; i < table.size; ++i)
        whole += Weight(table, run.rows[i]);
    std::uint32_t at = Uniform(state, whole);
    std::size_t i = run.used;
    while (at >= Weight(table, run.rows[i])) {
        at -= Weight(table, run.rows[i]);
        ++i;
    }
    return i;
}

// Copies a row's title and text, each with its NUL and nothing more.
void Copy(SpecData& entry, const Row& row) {
    std::memcpy(entry.title, row.title, row.title_size);
    std::memcpy(entry.text, row.text, row.text_size);
}

// Logs row `row` of table `id`, where the thread has a log.
void Logged(ThreadState& state, std::size_t id, std::size_t row) {
    CommonDrawLog* log = state.log;
    if (log == nullptr) [[likely]]
        return;
    const std::uint32_t at = log->count;
    if (at < log->capacity)
        log->draws[at] = {static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(row)};
    log->count = at + 1;
}

std::size_t Fill(SpecData& entry, const Table& table) {
    ThreadState& state = State();
    const std::size_t id = TableId(table);
    const std::size_t row = table.up_to == nullptr ? Deal(state, table, id) : Weighed(state, table);
    Copy(entry, table.rows[row]);
    Logged(state, id, row);
    return row;
}

// Whether two text fields hold the same text, reading neither past its 256 bytes. Inline rather
// than strncmp: the texts a generator compares mostly differ in their first bytes.
bool SameText(const char* a, const char* b) {
    for (std::size_t i = 0; i < sizeof(SpecData::text); ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == '\0') return true;
    }
    return true;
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

#if defined(__EMSCRIPTEN__)
void CommonReseed() {
    t_state = {};  // a fresh thread's state: no log either
}
#endif

extern "C" void varnsgen_common_log_draws(CommonDrawLog* log) {
    State().log = log;
}

void stand_in::ForgetRecentPicks() {
    g_rows_generation.fetch_add(1, std::memory_order_acq_rel);
}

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
    ThreadState& state = State();
    if (place == 0) {
        for (Run& each : state.runs)
            each.used = 0;
    }
    const Table& table = stand_in::SpellTable(level);
    const std::size_t id = TableId(table);
    Run& run = state.runs[id - TableId(stand_in::SpellTable(1))];
    if (!run.laid) {
        Lay(run.rows, table.size);
        run.laid = true;
    }
    if (run.used == table.size) run.used = 0;  // the level is used up: start over
    // A row from those not in the run yet, moved to the run's end.
    const std::size_t i = table.up_to == nullptr ? run.used + Below(state, table.size - run.used)
                                                 : WeighedUnused(state, table, run);
    const RowNumber row = run.rows[i];
    run.rows[i] = run.rows[run.used];
    run.rows[run.used++] = row;
    Copy(entry, table.rows[row]);
    Logged(state, id, row);
}

void FindPsionic(psionic_cat category, SpecData& entry) {
    Fill(entry, stand_in::PsionicTable(static_cast<int>(category)));
}

int Speed() {
    ThreadState& state = State();
    const int first = Die(state, 6);
    return first + Die(state, 6) + 6;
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
