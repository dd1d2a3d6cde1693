#include "host/run/character.h"

#include <cstring>

namespace host {
namespace {

// Clears the record through the C library's memset, reached by a pointer the compiler cannot
// see through: it clears the record's few hundred bytes in a handful of wide stores, where the
// compiler's own expansion of a clear of that fixed size is a `rep stos` that costs several
// times as much on every roll.
void* (*const volatile clear_bytes)(void*, int, std::size_t) = std::memset;

}  // namespace

Character::~Character() {
    ReleaseNotes(record.notes);
}

void ReleaseNotes(SpecNode*& notes) {
    SpecNode* node = notes;
    // Cleared first, so a second call finds an empty list and does nothing.
    notes = nullptr;
    while (node != nullptr) {
        SpecNode* next = node->next;
        delete node;
        node = next;
    }
}

void RollCharacter(const Plugin& plugin, Kind kind, int bonus_input_a, int bonus_input_b,
                   Character& character) {
    ReleaseNotes(character.record.notes);
    character.kind = kind;
    clear_bytes(&character.record, 0, sizeof character.record);
    character.record.bonus_input_a = bonus_input_a;
    character.record.bonus_input_b = bonus_input_b;
    const GeneratorFunction generators[] = {plugin.human, plugin.predator, plugin.monster};
    generators[static_cast<std::size_t>(kind)](character.record);
}

}  // namespace host
