// The floor of a generator call: the work that no implementation of the plug-in's design can
// leave out, each item a bare step done the way the plug-in does it:
//   - the node allocations (the standard operator new, one per node), one 272-byte copy per
//     allocated node, the head's included, through the C library's memcpy, and the links; the
//     benchmark releases the list as it releases a generator's (bench::ReleaseNotes);
//   - the clears of the scratch entries the call uses (design choice 4, docs/design.md), through
//     memset;
//   - per die the step of the state, `% sides + 1` with the generator's constant sides, and the
//     sum; the additions and multiplications of Roll;
//   - the fixed titles and texts, copied into scratch entries (and the record's class title) with
//     their NUL, one copy each;
//   - the text tests by exact equality, one compare of that length each;
//   - the record's field stores;
//   - the calls to the rules library, with the generator's arguments;
//   - the thread's random state read once and stored once, also when an exception leaves (on
//     Windows through the TLS slot, the thread's last-error value kept around it).
// Decisions on rolled numbers are no item: each floor is written for the path that its case's seed
// takes, which the benchmark checks (FloorFollowsCall, bench/floor_run.h). Used by one thread at a
// time per record; the helpers touch only their arguments and the calling thread's state.
#pragma once

#include <varnsgen/common.h>
#include <varnsgen/record.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include "plugin/random.h"
#endif

namespace bench_floor {

// Keeps a value the floor computes but the path does not store (a decision's roll, a test's
// result), at no cost beyond computing it.
template <typename T>
inline void Keep(const T& value) {
    asm volatile("" : : "r"(value));
}

#if defined(_WIN32)
// The TLS slot of the plug-in being measured (it holds state ^ 1, as plugin/windows/platform.cpp keeps it).
extern DWORD g_state_slot;
#endif

// The thread's state, read when made and stored back when destroyed (unwinding too).
class ThreadState {
public:
#if defined(_WIN32)
    ThreadState()
        : last_error_(GetLastError()),
          value_(static_cast<std::uint32_t>(
                     reinterpret_cast<std::uintptr_t>(TlsGetValue(g_state_slot))) ^
                 1u) {}
    ~ThreadState() {
        TlsSetValue(g_state_slot,
                    reinterpret_cast<void*>(static_cast<std::uintptr_t>(value_ ^ 1u)));
        SetLastError(last_error_);
    }
#else
    ThreadState() {
        const random_detail::State& thread = random_detail::t_state;
        value_ = thread.seeded ? thread.value : random_detail::SeedFromClock();
    }
    ~ThreadState() {
        random_detail::t_state.value = value_;
    }
#endif
    ThreadState(const ThreadState&) = delete;
    ThreadState& operator=(const ThreadState&) = delete;

    // `count` dice of kSides: per die the step, the remainder and the sum; then Roll's
    // (add + sum) * multiplier + post.
    template <int kSides>
    int Roll(int count, int add, int multiplier, int post) {
        std::uint32_t sum = 0;
        for (int i = 0; i < count; ++i) {
            value_ = value_ * 22695477u + 1u;
            sum +=
                static_cast<std::uint32_t>(static_cast<int>((value_ >> 16) & 0x7FFFu) % kSides + 1);
        }
        return static_cast<int>((static_cast<std::uint32_t>(add) + sum) *
                                    static_cast<std::uint32_t>(multiplier) +
                                static_cast<std::uint32_t>(post));
    }

private:
#if defined(_WIN32)
    DWORD last_error_;
#endif
    std::uint32_t value_;
};

// The C library's memcpy and memset on a size the compiler does not see, as the plug-in calls
// them (plugin/notes.cpp).
inline std::size_t Opaque(std::size_t size) {
    asm("" : "+r"(size));
    return size;
}

inline void Clear(SpecData* entries, int used) {
    std::memset(entries, 0, Opaque(sizeof(SpecData) * static_cast<std::size_t>(used)));
}

// A new node after `tail` (null for the head), carrying `entry`'s 272 bytes; returns it.
inline SpecNode* Append(SpecNode* tail, const SpecData& entry) {
    SpecNode* node = new SpecNode;
    tail->next = node;
    std::memcpy(&node->data, &entry, Opaque(sizeof(SpecData)));
    node->next = nullptr;
    return node;
}

inline SpecNode* Head(Record& record, const SpecData& type_note) {
    SpecNode* node = new SpecNode;
    record.notes = node;
    std::memcpy(&node->data, &type_note, Opaque(sizeof(SpecData)));
    node->next = nullptr;
    return node;
}

// A fixed text and its NUL.
template <std::size_t N, std::size_t M>
inline void Text(char (&field)[N], const char (&text)[M]) {
    static_assert(M <= N);
    std::memcpy(field, text, M);
}

// Exact equality with a literal: one compare of the literal's length and NUL.
template <std::size_t N>
inline bool Is(const char* field, const char (&literal)[N]) {
    return std::memcmp(field, literal, N) == 0;
}

// Two entries' texts equal, within the field.
inline bool SameText(const SpecData& a, const SpecData& b) {
    return std::strncmp(a.text, b.text, sizeof a.text) == 0;
}

inline void Bonuses(Record& record) {
    AttributeBonuses(record.attributes, record.bonuses, record.extra_bonuses, record.bonus_input_a,
                     record.bonus_input_b);
}

// One floor per benchmark case (bench/floor.cpp), each for its case's seed.
void HumanFloor(Record& record);
void PredatorFloor(Record& record);
void CyborgFloor(Record& record);
void LeyLineWalkerFloor(Record& record);
void MasterPsionicistFloor(Record& record);
void DemonMysticFloor(Record& record);
void PsionicMageFloor(Record& record);
void MonstrousPredatorFloor(Record& record);
void MasterSorcererFloor(Record& record);

}  // namespace bench_floor
