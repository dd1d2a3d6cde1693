// A scripted stand-in for the rules library, linked into test programs in place of Common.
//
// It records every call with its arguments and answers from per-operation scripts; when a
// script runs dry it falls back to a default answer (or to a fallback that a test installs).
// All of its state is per thread, so threads of one test never see each other's scripts or logs.
#pragma once

#include <varnsgen/common.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rules_double {

enum class Op {
    FindDamage,
    FindAbilities,
    FindMagic,
    FindFood,
    FindOrientation,
    FindWeakness,
    FindBionicLimb,
    FindCyberneticAccessory,
    FindBionicAccessory,
    FindSpells,
    FindPsionic,
    Speed,
    AttributeBonuses,
    Compare5,
    Compare6,
};

const char* OpName(Op op);

// What a Find writes. With `raw` set, all 272 bytes of it are copied into the entry; otherwise
// `title` and `text` are written with their NULs and the entry's other bytes are left alone.
struct Answer {
    std::string title;
    std::string text;
    int slot = 0;  // FindDamage and FindAbilities store this in their index slot
    std::optional<SpecData> raw;
};

// One call as the double saw it.
struct Call {
    Op op;
    SpecData* entry = nullptr;             // the entry a Find filled
    int* slot = nullptr;                   // the index slot of FindDamage and FindAbilities
    int arg0 = 0;                          // limb, category, or spell place
    int arg1 = 0;                          // spell level
    std::vector<const char*> texts;        // Compare's arguments, in order
    std::vector<std::string> text_values;  // what they held (at most 256 bytes each)
    bool bool_result = false;              // Compare's answer
    int int_result = 0;                    // Speed's answer
    // AttributeBonuses: its arguments and the blocks' contents when it was called.
    int* attributes = nullptr;
    int* bonuses = nullptr;
    int* extra_bonuses = nullptr;
    int input_a = 0;
    int input_b = 0;
    int attributes_seen[8] = {};
    int bonuses_seen[5] = {};
    int extra_bonuses_seen[9] = {};
    // A Find's entry as the double left it, all 272 bytes.
    SpecData filled = {};
};

struct Script {
    std::deque<Answer> answers[15];    // per Find operation, by Op
    std::deque<bool> compare_results;  // both Compare forms; true when empty
    std::deque<int> speeds;            // Speed(); 17 when empty
    // Called when a Find's script is empty; the default writes "<op>" / "<op> #n" with slot n,
    // n counting the calls of that operation, so every draw differs from the one before.
    std::function<Answer(Op, const Call&)> fallback;
    // Called inside AttributeBonuses after it was recorded; by default it writes nothing.
    std::function<void(int*, int*, int*, int, int)> on_bonuses;
    // Called when compare_results is empty, with Compare5 or Compare6 and the texts as handed
    // in; without it Compare accepts.
    std::function<bool(Op, const std::vector<const char*>&)> compare_fallback;
    // Called when speeds is empty; without it Speed() answers 17.
    std::function<int()> speed_fallback;
};

// The calling thread's script and call log.
Script& ThisScript();
std::vector<Call>& Calls();

// Clears the calling thread's script, fallback, hook and log.
void Reset();

// The answer a Find gets from an empty script without a fallback, for its `n`-th call (1 = the
// first): title "<op>" (at most 15 characters), text "<op> #n", slot n.
Answer DefaultAnswer(Op op, int n);

// How many calls of `op` the calling thread has made since Reset(), the one being answered
// included (a fallback sees its own call's number).
int CountOf(Op op);

// Queues an answer for `op`.
void Push(Op op, Answer answer);
inline void Push(Op op, std::string title, std::string text, int slot = 0) {
    Push(op, Answer{std::move(title), std::move(text), slot, std::nullopt});
}

// The calls of one operation, in order; and the operations of all calls, in order.
std::vector<Call> CallsOf(Op op);
std::vector<Op> Ops();

// Position of `entry` in the scratch array that starts at `first`.
inline int EntryIndex(const SpecData* first, const SpecData* entry) {
    return static_cast<int>(entry - first);
}

}  // namespace rules_double
