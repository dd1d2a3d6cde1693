// A rolled character: the record that the host owns and the note list hung off it.
//
// The host owns the record and, once a generator returns (or throws), every node reachable from
// `record.notes`; a Character releases them all with `delete` when it goes. Nothing here is
// shared between threads: each thread rolls into its own Character.
#pragma once

#include <varnsgen/record.h>

#include "host/catalog/kinds.h"
#include "host/run/plugin.h"

namespace host {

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

// Rolls one character with the plug-in into `character`: a cleared record with the two host
// inputs set, handed to the kind's generator. std::bad_alloc from the plug-in passes through;
// the nodes linked so far are still released with the Character.
void RollCharacter(const Plugin& plugin, Kind kind, int bonus_input_a, int bonus_input_b,
                   Character& character);

}  // namespace host
