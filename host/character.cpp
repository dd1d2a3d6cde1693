/*
 * Rolls a character by handing a cleared record to the generator of its kind, and frees the note
 * list that the record leads to. A Character can be rolled into again, because RollCharacter
 * releases the earlier notes first. The text readers stop at a field's end even when it holds no
 * NUL.
 */
#include "host/character.h"

#include <cstring>

namespace host {

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::human:
            return "human";
        case Kind::predator:
            return "predator";
        case Kind::monster:
            break;
    }
    return "monster";
}

Character::~Character() {
    ReleaseNotes(record.notes);
}

// The caller's pointer is nulled before the walk, so a second call finds nothing to free. Each
// node must come from `new`, and its `next` is read before it is deleted.
void ReleaseNotes(SpecNode*& notes) {
    SpecNode* node = notes;
    notes = nullptr;
    while (node != nullptr) {
        SpecNode* next = node->next;
        delete node;
        node = next;
    }
}

std::size_t CountNotes(const SpecNode* notes) {
    std::size_t count = 0;
    for (; notes != nullptr; notes = notes->next)
        ++count;
    return count;
}

void RollCharacter(const Plugin& plugin, Kind kind, int bonus_input_a, int bonus_input_b,
                   Character& character) {
    // This has to come before the memset, which would zero the only pointer to the old list and
    // leak its nodes.
    ReleaseNotes(character.record.notes);
    character.kind = kind;
    std::memset(&character.record, 0, sizeof character.record);
    // The inputs are set after the clearing, which would wipe them, and before the generator runs.
    character.record.bonus_input_a = bonus_input_a;
    character.record.bonus_input_b = bonus_input_b;
    switch (kind) {
        case Kind::human:
            plugin.human(character.record);
            break;
        case Kind::predator:
            plugin.predator(character.record);
            break;
        case Kind::monster:
            plugin.monster(character.record);
            break;
    }
}

std::string FieldText(const char* field, std::size_t size) {
    std::size_t n = 0;
    while (n < size && field[n] != '\0')
        ++n;
    return std::string(field, n);
}

std::string_view ClassLabel(const Character& character) {
    const char* name = character.record.class_name;
    const auto* nul =
        static_cast<const char*>(std::memchr(name, 0, sizeof character.record.class_name));
    // Without a NUL the name fills the whole field, and its length is the field's size.
    const std::size_t n =
        nul != nullptr ? static_cast<std::size_t>(nul - name) : sizeof character.record.class_name;
    if (n > 0) return std::string_view(name, n);
    switch (character.kind) {
        case Kind::human:
            return "Simple Human";
        case Kind::predator:
            return "Random Predator";
        case Kind::monster:
            break;
    }
    return "Intelligent Monster";
}

}  // namespace host
