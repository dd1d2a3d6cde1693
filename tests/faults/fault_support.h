// Shared by the fault, thread and fuzz tests: a reference random source, monster-class seeds,
// note-list walking and release, and which record bytes each generator may write.
#pragma once

#include <varnsgen/record.h>
#include <varnsgen/varnsgen.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/reference_random.h"
#include "vocabulary/monster_classes.h"

namespace faults {

using reference::Lcg;

// The first seed from `from` on whose class roll is `roll`.
inline std::uint32_t SeedForClassRoll(int roll, std::uint32_t from = 1) {
    return reference::SeedForClassRoll(roll, roll, from);
}

// The class title that a class roll selects (each title is a whole literal, so NUL-terminated).
inline const char* MonsterClassTitle(int roll) {
    return vocabulary::kMonsterClasses[vocabulary::ClassOfRoll(roll)].title.data();
}

// Whether the class of a class roll runs the predator's steps.
inline bool IsPredatorClass(int roll) {
    return MonsterClassTitle(roll) == std::string_view(vocabulary::kPredatorTitle);
}

// The nodes that `head` leads to, in order; stops after `limit` nodes (a cycle or a runaway
// list then shows as a list of `limit` + 1 nodes).
inline std::vector<SpecNode*> ListOf(SpecNode* head, std::size_t limit = 64) {
    std::vector<SpecNode*> nodes;
    for (SpecNode* node = head; node != nullptr && nodes.size() <= limit; node = node->next) {
        nodes.push_back(node);
    }
    return nodes;
}

// Releases a list the way a host does.
inline void FreeList(SpecNode* head) {
    while (head != nullptr) {
        SpecNode* next = head->next;
        delete head;
        head = next;
    }
}

enum class Generator { Human, Predator, Monster };

// Each generator, and the monster in each class of the vocabulary (by the first class roll that
// picks it).
struct Case {
    std::string name;
    Generator generator;
    int class_roll;  // monster only
};

inline const std::vector<Case> kCases = [] {
    std::vector<Case> cases = {{"human", Generator::Human, 0},
                               {"predator", Generator::Predator, 0}};
    for (std::size_t i = 0; i < vocabulary::kMonsterClasses.size(); ++i) {
        cases.push_back({"monster_" + std::string(vocabulary::kMonsterClasses[i].key),
                         Generator::Monster, vocabulary::FirstRoll(i)});
    }
    return cases;
}();

// GoogleTest prints a case by its name: its default printer would show the pointer's bytes,
// which differ from run to run and so would the test's listed name.
inline void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

inline GeneratorFunction FunctionOf(Generator generator) {
    switch (generator) {
        case Generator::Human:
            return MakeHumanRCC;
        case Generator::Predator:
            return MakePredator;
        case Generator::Monster:
            break;
    }
    return MakeIntelligentMonster;
}

inline const char* NameOf(Generator generator) {
    switch (generator) {
        case Generator::Human:
            return "human";
        case Generator::Predator:
            return "predator";
        case Generator::Monster:
            break;
    }
    return "monster";
}

// Record bytes that a call may change: the fields the generator writes, and the three blocks
// whose addresses reach AttributeBonuses when `with_bonus_blocks` (a rules library may write
// them). Everything else, `bonus_input_a`, `bonus_input_b` and the bytes of `class_name` behind
// the title among them, is the host's. `class_roll` picks the monster's class.
using ByteMask = std::array<bool, sizeof(Record)>;

inline ByteMask WritableBytes(Generator generator, int class_roll, bool with_bonus_blocks) {
    ByteMask mask{};
    auto allow = [&mask](std::size_t offset, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            mask[offset + i] = true;
    };
#define VARNSGEN_ALLOW(field) allow(offsetof(Record, field), sizeof(Record::field))
    VARNSGEN_ALLOW(attributes);
    VARNSGEN_ALLOW(ppe);
    VARNSGEN_ALLOW(psionic_points);
    VARNSGEN_ALLOW(size);
    VARNSGEN_ALLOW(notes);
    if (generator == Generator::Human) {
        VARNSGEN_ALLOW(vitality);
        VARNSGEN_ALLOW(psionic_threshold);
    } else {
        VARNSGEN_ALLOW(creature_score);
        VARNSGEN_ALLOW(structure_points);
        VARNSGEN_ALLOW(mdc);
        VARNSGEN_ALLOW(attacks);
    }
    if (generator == Generator::Predator ||
        (generator == Generator::Monster && IsPredatorClass(class_roll))) {
        allow(offsetof(Record, bonuses), 2 * sizeof(int));
        allow(offsetof(Record, class_name), 1);
    }
    if (generator == Generator::Monster) {
        VARNSGEN_ALLOW(psionic_threshold);
        allow(offsetof(Record, class_name), std::strlen(MonsterClassTitle(class_roll)) + 1);
    }
    if (with_bonus_blocks) {
        VARNSGEN_ALLOW(bonuses);
        VARNSGEN_ALLOW(extra_bonuses);
    }
#undef VARNSGEN_ALLOW
    return mask;
}

// The first byte offset of `after` that differs from `before` where `mask` does not allow a
// write, or -1.
inline int ForeignWrite(const unsigned char* before, const unsigned char* after,
                        const ByteMask& mask) {
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (!mask[i] && before[i] != after[i]) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace faults
