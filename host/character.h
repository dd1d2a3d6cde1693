// A rolled character: the record that the host owns and the note list hung off it.
//
// The host owns the record and, once a generator returns (or throws), every node reachable from
// `record.notes`; a Character releases them all with `delete` when it goes. Nothing here is
// shared between threads: each thread rolls into its own Character.
#pragma once

#include <varnsgen/record.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/run/plugin.h"

namespace host {

enum class Kind { human, predator, monster };

// "human", "predator", "monster".
const char* KindName(Kind kind);

struct Character {
    Kind kind = Kind::monster;
    Record record{};

    Character() = default;
    Character(const Character&) = delete;
    Character& operator=(const Character&) = delete;
    ~Character();
};

// Releases every node of the list that `notes` leads to and sets it to null.
void ReleaseNotes(SpecNode*& notes);

// Number of nodes in the list.
std::size_t CountNotes(const SpecNode* notes);

// Rolls one character with the plug-in into `character`: a cleared record with the two host
// inputs set, handed to the kind's generator. std::bad_alloc from the plug-in passes through;
// the nodes linked so far are still released with the Character.
void RollCharacter(const Plugin& plugin, Kind kind, int bonus_input_a, int bonus_input_b,
                   Character& character);

// A field of `size` bytes read as text: up to its first NUL or its end, never beyond.
std::string FieldText(const char* field, std::size_t size);

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
    return FieldText(field, N);
}

// The class title the host shows: `class_name` (read within its field), or a name for the kind
// where it is empty (the human and predator generators leave it empty). Valid while the
// character is.
std::string_view ClassLabel(const Character& character);

}  // namespace host
