#include "bench/floor_run.h"

#include <chrono>
#include <cstddef>
#include <cstring>

#include "bench/floor.h"
#include "tests/support/reference_random.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

std::uint32_t MonsterSeed(int low, int high) {
    return reference::SeedForClassRoll(low, high);
}

// What one call left: the record, its notes' bytes in order, and the thread's state after it.
struct Outcome {
    Record record;
    std::string notes;
    std::uint32_t state;
};

Outcome Run(void (*call)(Record&), std::uint32_t seed, const Hooks& hooks) {
    Outcome outcome{FreshRecord(), {}, 0};
    hooks.reset_rules();
    hooks.seed(seed);
    call(outcome.record);
    outcome.state = hooks.state();
    for (const SpecNode* node = outcome.record.notes; node != nullptr; node = node->next)
        outcome.notes.append(reinterpret_cast<const char*>(&node->data), sizeof node->data);
    ReleaseNotes(outcome.record);
    return outcome;
}

double Nanoseconds(Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count();
}

}  // namespace

const FloorCase* FloorCases() {
    // Made at the first call, so that benchmarks registered while the program starts see them.
    static const FloorCase cases[kFloorCases] = {
        {"human", Kind::human, 1, nullptr, bench_floor::HumanFloor},
        {"predator", Kind::predator, 1, nullptr, bench_floor::PredatorFloor},
        {"monster/cyborg", Kind::monster, MonsterSeed(1, 2), "Demonic TW-Cyborg",
         bench_floor::CyborgFloor},
        {"monster/ley_line_walker", Kind::monster, MonsterSeed(3, 4), "Monstrous Ley-Line Walker",
         bench_floor::LeyLineWalkerFloor},
        {"monster/master_psionicist", Kind::monster, MonsterSeed(5, 7),
         "Supernatural Master Psionicist", bench_floor::MasterPsionicistFloor},
        {"monster/demon_mystic", Kind::monster, MonsterSeed(8, 10), "Intelligent Demon Mystic",
         bench_floor::DemonMysticFloor},
        {"monster/psionic_mage", Kind::monster, MonsterSeed(11, 14),
         "Monstrous Intelligent Psionic Mage", bench_floor::PsionicMageFloor},
        {"monster/predator", Kind::monster, MonsterSeed(15, 17), "Intelligent Monstrous Predator",
         bench_floor::MonstrousPredatorFloor},
        {"monster/master_sorcerer", Kind::monster, MonsterSeed(18, 20), "Monstrous Master Sorcerer",
         bench_floor::MasterSorcererFloor},
    };
    return cases;
}

Record FreshRecord() {
    Record record{};
    record.bonus_input_a = 1;
    record.bonus_input_b = 2;
    return record;
}

int ReleaseNotes(Record& record) {
    int released = 0;
    for (SpecNode* node = record.notes; node != nullptr;) {
        SpecNode* next = node->next;
        delete node;
        node = next;
        ++released;
    }
    record.notes = nullptr;
    return released;
}

bool FloorFollowsCall(const FloorCase& c, GeneratorFunction generate, const Hooks& hooks,
                      std::string& why) {
    const Outcome call = Run(generate, c.seed, hooks);
    const Outcome floor = Run(c.floor, c.seed, hooks);
    if (c.class_title != nullptr &&
        std::strncmp(call.record.class_name, c.class_title, sizeof call.record.class_name) != 0) {
        why = "the seed did not roll the class";
    } else if (std::memcmp(&call.record, &floor.record, offsetof(Record, notes)) != 0) {
        why = "the floor's record differs from the call's";
    } else if (call.notes != floor.notes) {
        why = "the floor's notes differ from the call's";
    } else if (call.state != floor.state) {
        why = "the floor drew another number of times";
    } else {
        return true;
    }
    return false;
}

BatchTimes TimeBatch(const FloorCase& c, GeneratorFunction generate, const Hooks& hooks,
                     int calls) {
    Record record = FreshRecord();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < calls; ++i) {
        hooks.seed(c.seed);
        generate(record);
        ReleaseNotes(record);
    }
    const Clock::time_point middle = Clock::now();
    for (int i = 0; i < calls; ++i) {
        hooks.seed(c.seed);
        c.floor(record);
        ReleaseNotes(record);
    }
    const Clock::time_point end = Clock::now();
    return {Nanoseconds(middle - start), Nanoseconds(end - middle)};
}

}  // namespace bench
