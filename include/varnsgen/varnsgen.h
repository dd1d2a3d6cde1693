// The plug-in's three exported generators.
//
// Each fills the host's record in place on the calling thread and hangs a new note list off
// `record.notes`, without reading or releasing the list the record held before. Every random
// number comes from the calling thread's random source; every table entry from `Common`. The only
// failure is std::bad_alloc from a node's allocation: it leaves the call, with the fields written
// so far kept and the list well formed (if the head failed, `notes` is unchanged). The last
// thing each call does is one AttributeBonuses call; the predator class of
// MakeIntelligentMonster makes two (MakePredator's own, then the monster's), so a rules library
// whose AttributeBonuses adds to the blocks rather than setting them adds twice there. On Windows
// each call leaves the calling thread's last-error value (GetLastError) as it found it, also when
// std::bad_alloc leaves it.
//
// Export names: on Windows "@MakeHumanRCC$qr6Record", "@MakeIntelligentMonster$qr6Record" and
// "@MakePredator$qr6Record" (ordinals 1 to 3, cdecl); on Linux the C++ names of these
// declarations (_Z12MakeHumanRCCR6Record, _Z22MakeIntelligentMonsterR6Record,
// _Z12MakePredatorR6Record).
#pragma once

#include <varnsgen/record.h>

#if defined(_WIN32)
#define VARNSGEN_EXPORT  // exported by name through plugin/varnsgen.def
#else
#define VARNSGEN_EXPORT __attribute__((visibility("default")))
#endif

// An ordinary human: eight 3d6 attributes, vitality, PPE, size and a psionic grade; two notes.
VARNSGEN_EXPORT void MakeHumanRCC(Record& record);

// A random predator: rolled attributes, speed, pools, size, attacks and bonuses; eleven notes.
VARNSGEN_EXPORT void MakePredator(Record& record);

// A random intelligent monster of one of seven classes, picked by a 1d20 roll.
VARNSGEN_EXPORT void MakeIntelligentMonster(Record& record);

// The signature a host looks the exports up by.
using GeneratorFunction = void (*)(Record&);
