// Building a record's note list: the head node, appending entries, and writing fixed texts.
//
// Nodes come from the standard `operator new`, one per note, and belong to the host once they
// are linked. A node is linked only after its allocation succeeded and is complete (its `next`
// null) before anything else can fail, so when `std::bad_alloc` leaves one of these functions
// the list still ends at its last complete node. Nothing here catches it.
#pragma once

#include <varnsgen/record.h>

#include <cstring>

// Copies the fixed text `text` and its NUL into `field`, and nothing more: the bytes behind the
// NUL keep what the field held.
template <std::size_t FieldSize, std::size_t TextSize>
inline void WriteText(char (&field)[FieldSize], const char (&text)[TextSize]) {
    static_assert(TextSize <= FieldSize, "the text and its NUL must fit the field");
    std::memcpy(field, text, TextSize);
}

// `size` as a value the compiler cannot see through, so that a copy or clear of a constant size
// calls the C library's memcpy or memset (vector moves) instead of being expanded into a
// `rep movs` or `rep stos`, which is slow to start on some x86 processors. Costs no instruction.
inline std::size_t OpaqueSize(std::size_t size) {
    asm("" : "+r"(size));
    return size;
}

// Zeroes `size` bytes at `bytes`, through the C library's memset.
inline void ClearBytes(void* bytes, std::size_t size) {
    std::memset(bytes, 0, OpaqueSize(size));
}

// The head note of a generator's list, made at compile time: "Type" and `generator_title`, each
// with its NUL, and zeros behind them, so no stack or heap contents reach the host.
template <std::size_t TitleSize>
constexpr SpecData TypeNote(const char (&generator_title)[TitleSize]) {
    static_assert(TitleSize <= sizeof(SpecData::text), "the title and its NUL must fit");
    SpecData note{};
    for (std::size_t i = 0; i < sizeof "Type"; ++i)
        note.title[i] = "Type"[i];
    for (std::size_t i = 0; i < TitleSize; ++i)
        note.text[i] = generator_title[i];
    return note;
}

// Starts a new list: allocates a head node, stores it in `record.notes` without reading the old
// value (the old list stays the host's), copies `type_note` (from TypeNote) into it and returns
// it as the list's tail. If the allocation fails, `record.notes` is left as it was.
SpecNode* StartNotes(Record& record, const SpecData& type_note);

// Copies entries[0..count) into new nodes linked after `tail`, in order, and returns the new
// tail; each node carries all 272 bytes of its entry. A count of 0 or less allocates nothing and
// returns `tail`. `tail` is a node of the list, never null; `entries` holds `count` entries.
SpecNode* AppendSpecs(SpecData* entries, int count, SpecNode* tail);
