// The floor of a generator call: the work that no implementation of the plug-in's design can
// leave out, each item a bare step done the way the plug-in does it:
//   - the node allocations (the standard operator new, one per node), one 272-byte copy per
//     allocated node, the head's included, through the C library's memcpy, and the links; the
//     benchmark releases the list as it releases a generator's (bench::ReleaseNotes);
//   - the clears of the scratch entries the call uses (design choice 4, docs/design.md), through
//     memset;
//   - per die its state (in jump-ahead lanes: a^k * s + c_k from the call's first state),
//     `% sides + 1` with the generator's constant sides, and the sum; the additions and
//     multiplications of Roll;
//   - the fixed titles and texts, copied into scratch entries (and the record's class title) with
//     their NUL, one copy each;
//   - the text tests by exact equality, one compare of that length each;
//   - the record's field stores;
//   - the calls to the rules library, with the generator's arguments;
//   - the thread's random state read once and stored once, also when an exception leaves (on
//     Windows through the TLS slot, the thread's last-error value kept around it).
// Decisions on rolled numbers are no item: each fixed floor is written for the path that its case's
// seed takes, which the benchmark checks (FloorFollowsCall, bench/floor_run.h); the path floors
// branch on the deciding rolls alone (the extra dice, the grade, the class, the 1d20 test and the
// size rows), for the real-use cases that start from many states (PathFloorFollowsCalls). Used by
// one thread at a time per record; the helpers touch only their arguments and the calling thread's
// state.
#pragma once

#include <varnsgen/common.h>
#include <varnsgen/record.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "plugin/random.h"

namespace bench_floor {

// Keeps a value the floor computes but the path does not store (a decision's roll, a test's
// result), at no cost beyond computing it.
template <typename T>
inline void Keep(const T& value) {
    asm volatile("" : : "r"(value));
}

#if defined(_WIN32)
// The TLS slot of the plug-in being measured (it holds state ^ 1, as plugin/windows/platform.cpp
// keeps it).
extern DWORD g_state_slot;
#endif

// kJumps[k], random_detail::JumpOf(k), for k steps; a call draws fewer numbers than this.
constexpr int kMaxSteps = 128;
constexpr struct Jumps {
    random_detail::Jump jump[kMaxSteps];
    constexpr Jumps() : jump{} {
        for (int k = 0; k < kMaxSteps; ++k)
            jump[k] = random_detail::JumpOf(k);
    }
} kJumps;

// The thread's state, read when made and stored back when destroyed (unwinding too). Its dice
// are in jump-ahead lanes: each die's state is computed from the call's first state and the
// number of steps before it, so no die waits for the one before.
class ThreadState {
public:
#if defined(_WIN32)
    ThreadState()
        : last_error_(GetLastError()),
          start_(static_cast<std::uint32_t>(
                     reinterpret_cast<std::uintptr_t>(TlsGetValue(g_state_slot))) ^
                 1u) {}
    ~ThreadState() {
        TlsSetValue(g_state_slot,
                    reinterpret_cast<void*>(static_cast<std::uintptr_t>(Current() ^ 1u)));
        SetLastError(last_error_);
    }
#else
    ThreadState() : start_(random_detail::LoadState()) {}
    ~ThreadState() {
        random_detail::StoreState(Current());
    }
#endif
    ThreadState(const ThreadState&) = delete;
    ThreadState& operator=(const ThreadState&) = delete;

    // `count` dice of kSides: per die its state, the remainder and the sum; then Roll's
    // (add + sum) * multiplier + post.
    template <int kSides>
    int Roll(int count, int add, int multiplier, int post) {
        std::uint32_t sum = 0;
        for (int i = 1; i <= count; ++i) {
            const std::uint32_t state = At(steps_ + i);
            sum += static_cast<std::uint32_t>(random_detail::Output(state) % kSides + 1);
        }
        steps_ += count;
        return static_cast<int>((static_cast<std::uint32_t>(add) + sum) *
                                    static_cast<std::uint32_t>(multiplier) +
                                static_cast<std::uint32_t>(post));
    }

    // Takes the state after the steps drawn so far as the new start, where the number of steps is
    // known only at run time (after a decision), so that the dice after it jump by constants.
    void Settle() {
        start_ = Current();
        steps_ = 0;
    }

private:
    std::uint32_t At(int steps) const {
        return random_detail::JumpFrom(start_, kJumps.jump[steps & (kMaxSteps - 1)]);
    }
    std::uint32_t Current() const {
        return At(steps_);
    }

private:
#if defined(_WIN32)
    DWORD last_error_;
#endif
    std::uint32_t start_;  // the state when the call began
    int steps_ = 0;        // the steps drawn since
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

// The floor of each monster class, by the class's key (vocabulary/monster_classes.h), for its
// case's seed.
struct ClassFloor {
    std::string_view key;
    void (*floor)(Record&);
};
std::span<const ClassFloor> ClassFloors();
// The floor of the class keyed `key`, or null when it has none.
void (*FloorOfClass(std::string_view key))(Record&);

// The path floors: each follows the path that the thread's state takes.
void HumanPathFloor(Record& record);
void PredatorPathFloor(Record& record);
void MonsterPathFloor(Record& record);

}  // namespace bench_floor
