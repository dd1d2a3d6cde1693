/*
 * Fills a character's record through the plugin's generator for its kind, and owns the linked
 * notes that hang from the record, deleting them before a new roll and at the end of its life.
 */
#include "host/run/character.h"

#include <cstring>

namespace host {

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
    // Must come before the memset, which would wipe the only pointer to the old notes.
    ReleaseNotes(character.record.notes);
    character.kind = kind;
    std::memset(&character.record, 0, sizeof character.record);
    character.record.bonus_input_a = bonus_input_a;
    character.record.bonus_input_b = bonus_input_b;
    const GeneratorFunction generators[] = {plugin.human, plugin.predator, plugin.monster};
    // The value of `kind` is the index, so the list above must keep the order of Kind.
    generators[static_cast<std::size_t>(kind)](character.record);
}

}  // namespace host
