// The plug-in's three exported generators: what a host loads, how it looks them up, what a call
// does with the record, how the random numbers are seeded and how a call fails.
//
// Calls. Each generator fills the host's record in place on the calling thread and hangs a new
// note list off `record.notes`, without reading or releasing the list the record held before
// (record.h says who owns what). Every random number comes from the calling thread's random
// source; every table entry from `Common`. The last thing each call does is one
// AttributeBonuses call; the predator class of MakeIntelligentMonster makes two (MakePredator's
// own, then the monster's), so a rules library whose AttributeBonuses adds to the blocks rather
// than setting them adds twice there. On Windows each call leaves the calling thread's
// last-error value (GetLastError) as it found it, also when an exception leaves it.
//
// Failures. The plug-in throws nothing of its own, but a call is not nothrow:
//   - std::bad_alloc leaves the call when a note's node cannot be allocated;
//   - any exception that the rules library (Common) throws from one of its operations leaves
//     the generator unchanged, of whatever type the library threw.
// Either way the record keeps the fields written so far and `notes` leads to a well-formed
// list of the nodes made so far, the host's to release (if the first node failed, `notes` is
// unchanged). Catch std::exception (and, for a rules library of unknown make, `...`) around
// each call.
//
// Seeding. Each thread has its own random state, seeded once from the clock in whole seconds
// (time()): on Windows at the loader's process and thread attach calls (threads already running
// when the library was loaded, other than the loading thread, start from a fixed state), on
// Linux when the library is loaded (the loading thread) and at each other thread's first roll.
// So threads and processes seeded in the same second share one stream and roll the same
// characters. The environment variable VARNSGEN_SEED, read whenever a thread is seeded,
// replaces that clock reading: 1 to 10 decimal digits from 0 to 4294967295 (anything else, an
// empty value too, means the clock). Every thread seeded while it is set starts from the same
// state, and the stand-in Common seeds its own source from it too, so a whole character comes
// back with the same value. Set it before loading the library and before starting the threads
// that roll (Windows: SetEnvironmentVariableA, which the plug-in reads with
// GetEnvironmentVariableA; Linux: setenv). A host that wants differing rolls across processes
// started together sets it in each from its own random source (std::random_device), and prints
// it so that a roll can be had again.

#pragma once

#include <varnsgen/record.h>

// The generators' export names on this platform, for GetProcAddress or dlsym. Windows: the
// DLL's three names (ordinals 1 to 3, cdecl). Linux: the C++ names of the declarations below.
#if defined(_WIN32)
#define VARNSGEN_HUMAN_EXPORT "@MakeHumanRCC$qr6Record"
#define VARNSGEN_MONSTER_EXPORT "@MakeIntelligentMonster$qr6Record"
#define VARNSGEN_PREDATOR_EXPORT "@MakePredator$qr6Record"
#else
#define VARNSGEN_HUMAN_EXPORT "_Z12MakeHumanRCCR6Record"
#define VARNSGEN_MONSTER_EXPORT "_Z22MakeIntelligentMonsterR6Record"
#define VARNSGEN_PREDATOR_EXPORT "_Z12MakePredatorR6Record"
#endif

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

// The signature of the three exports, to cast what GetProcAddress or dlsym returns to.
using GeneratorFunction = void (*)(Record&);
