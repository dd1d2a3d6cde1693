// Running a generator the way a host does, and checking what it left against a model.
#pragma once

#include <varnsgen/record.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/rules_double.h"
#include "tests/unit/reference.h"

namespace unit {

// The nodes of a list, head first.
std::vector<SpecNode*> ListOf(SpecNode* head);
// Releases every node of a list, as the host does.
void FreeList(SpecNode* head);

// The double's log as text, one line per call: "FindDamage e0 s0", "FindSpells e1 1 3",
// "FindPsionic e0 2", "FindBionicAccessory e2 0", "Compare6 e0 e1 e2 e3 e4 e5", "Speed",
// "AttributeBonuses". Entries are numbered from the entry of the first Find call (every
// generator's first Find fills its scratch entry 0); index slots in order of first use.
std::vector<std::string> CallStrings(const std::vector<rules_double::Call>& calls);

// What a checked call left, for checks against literal tables.
struct Outcome {
    std::string class_name;
    std::size_t notes = 0;
    int size = 0;
    int attributes6 = 0;
};

// A host's record in a buffer that runs past the record's end, every byte patterned, holding
// an old two-node list that the host still owns. The generator under test must leave the old
// list alone and write no byte that the model does not name.
class HostRun {
public:
    static constexpr std::size_t kSize = sizeof(Record) + 64;

    HostRun();
    ~HostRun();
    HostRun(const HostRun&) = delete;
    HostRun& operator=(const HostRun&) = delete;

    Record& record() { return *reinterpret_cast<Record*>(actual_); }
    // The record as it must be afterwards; starts as a copy of the host's bytes.
    Record& expected() { return *reinterpret_cast<Record*>(expected_); }

    // Seeds the calling thread, installs the bonus hook and calls `generator` on the record.
    // The double's script must be set up before; Reset() is not called here.
    void Run(void (*generator)(Record&), std::uint32_t seed);

    // Every check of a finished call against `x`: fields and host-owned bytes, the old list,
    // the notes, the rules calls, the AttributeBonuses calls and the draws (`draws` numbers
    // taken from the source: the next draw must be the one after them).
    void Check(const Expected& x, int draws);

    std::vector<SpecNode*> notes() const { return ListOf(record_notes_); }
    Outcome outcome();

private:
    alignas(Record) unsigned char actual_[kSize];
    alignas(Record) unsigned char expected_[kSize];
    SpecNode* old_list_ = nullptr;
    SpecNode old_copy_[2];
    SpecNode* record_notes_ = nullptr;
    std::uint32_t seed_ = 0;
};

// Runs the checks of HostRun::Check on a fresh record for each generator, with the double set
// up by the caller (the Speed() answers of the plan are queued here).
Outcome CheckHuman(std::uint32_t seed);
Outcome CheckPredator(std::uint32_t seed, const PredatorPlan& plan = {});
Outcome CheckMonster(std::uint32_t seed, const MonsterPlan& plan = {});
// Queues the plan's Speed() answers, in the order the calls must come.
void QueueSpeeds(const Expected& x, const MonsterPlan& plan);

// The numbers each generator must draw, from its draw table.
int HumanDraws(const Expected& x);
int PredatorDraws(int size_row, int horns);
int MonsterDraws(const Expected& x);

}  // namespace unit
