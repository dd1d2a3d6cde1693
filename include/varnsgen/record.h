// The character record and the note list that the host and the plug-in share.
//
// These three types are the binary interface with the host: their names, field order and byte
// offsets are fixed. On 32-bit x86 the record is 392 bytes and a node 276; on a 64-bit build
// every field up to `notes` keeps its offset and `notes` grows to an 8-byte pointer at 388
// (4-byte packing), so the record is 396 bytes and a node 280.
//
// Ownership: the host owns the record and, once a generator has linked them, every node of its
// list. The plug-in allocates each node with the standard `operator new` and never releases one;
// the host releases them with `delete`.
#pragma once

#include <cstddef>

static_assert(sizeof(int) == 4, "the record's fields are signed 32-bit integers");

#pragma pack(push, 4)

// A labelled text entry. Both strings are NUL-terminated within their fields; the bytes behind
// each NUL are not part of the entry and are copied along with it.
struct SpecData {
    char title[16];
    char text[256];
};

// One note of a record's list: an entry and the link to the next note (null in the last one).
struct SpecNode {
    SpecData data;
    SpecNode* next;
};

// The host's character record. The host sets `bonus_input_a` and `bonus_input_b` (and whatever
// it wants `AttributeBonuses` to see in `bonuses` and `extra_bonuses`) before a call; the
// generators write the rest in place. A call must not overlap another call on the same record,
// and the host must not touch the record while a call runs.
// The field comments stay in one column, as a table.
// clang-format off
struct Record {
    char class_name[256];   // class title, NUL-terminated; bytes behind the NUL are the host's
    int attributes[8];      // attributes[7] is the speed
    int creature_score;
    int ppe;                // PPE pool
    int psionic_points;     // psionic energy pool
    int vitality;
    int structure_points;
    int mdc;                // durability pool, in MDC
    int size;               // body size, 5 to 25
    int attacks;
    int bonuses[5];         // first bonus block; handed to AttributeBonuses
    int psionic_threshold;  // 10, 12 or 15; MakePredator leaves it alone
    int extra_bonuses[9];   // second bonus block; only its address is handed on
    int bonus_input_a;      // set by the host, handed to AttributeBonuses by value
    int bonus_input_b;      // set by the host, handed to AttributeBonuses by value
    SpecNode* notes;        // head of the note list; replaced, never read, by each generator
};
// clang-format on

#pragma pack(pop)

static_assert(offsetof(SpecData, title) == 0);
static_assert(offsetof(SpecData, text) == 16);
static_assert(sizeof(SpecData) == 272);

static_assert(offsetof(SpecNode, data) == 0);
static_assert(offsetof(SpecNode, next) == 272);
static_assert(sizeof(SpecNode) == 272 + sizeof(void*));

static_assert(offsetof(Record, class_name) == 0);
static_assert(offsetof(Record, attributes) == 256);
static_assert(offsetof(Record, creature_score) == 288);
static_assert(offsetof(Record, ppe) == 292);
static_assert(offsetof(Record, psionic_points) == 296);
static_assert(offsetof(Record, vitality) == 300);
static_assert(offsetof(Record, structure_points) == 304);
static_assert(offsetof(Record, mdc) == 308);
static_assert(offsetof(Record, size) == 312);
static_assert(offsetof(Record, attacks) == 316);
static_assert(offsetof(Record, bonuses) == 320);
static_assert(offsetof(Record, psionic_threshold) == 340);
static_assert(offsetof(Record, extra_bonuses) == 344);
static_assert(offsetof(Record, bonus_input_a) == 380);
static_assert(offsetof(Record, bonus_input_b) == 384);
static_assert(offsetof(Record, notes) == 388);
static_assert(sizeof(Record) == 388 + sizeof(void*));

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(SpecNode) == 276, "32-bit x86 node layout");
static_assert(sizeof(Record) == 392, "32-bit x86 record layout");
#endif
