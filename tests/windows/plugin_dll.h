// Test helpers for the Windows platform tests: loading varnsgen.dll as the host does, and
// taking a record's result apart. Single-threaded helpers unless a function says otherwise.
#pragma once

#include <varnsgen/record.h>
#include <varnsgen/varnsgen.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace windows_test {

// The generator that varnsgen.dll exports under `name`, or null.
inline GeneratorFunction FindGenerator(HMODULE module, const char* name) {
    const FARPROC proc = GetProcAddress(module, name);
    GeneratorFunction generator = nullptr;
    static_assert(sizeof generator == sizeof proc);
    std::memcpy(&generator, &proc, sizeof generator);
    return generator;
}

// A record as a host hands it over: every byte set to a pattern, the two inputs set.
inline Record HostRecord() {
    Record record;
    std::memset(&record, 0x5A, sizeof record);
    record.bonus_input_a = 2;
    record.bonus_input_b = -1;
    record.notes = nullptr;
    return record;
}

// The text of a field up to its NUL, or the whole field when it has none.
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

struct Note {
    std::string title;
    std::string text;
    bool operator==(const Note&) const = default;
};

// What a generator left: the record's bytes before `notes`, and its notes in list order.
struct Character {
    std::vector<unsigned char> fields;
    std::vector<Note> notes;
    bool operator==(const Character&) const = default;
};

// Takes the record's list apart and releases its nodes, as the host does; `notes` is null
// afterwards. Reads at most `limit` nodes.
inline std::vector<Note> TakeNotes(Record& record, std::size_t limit = 1000) {
    std::vector<Note> notes;
    SpecNode* node = record.notes;
    while (node != nullptr && notes.size() < limit) {
        notes.push_back({FieldText(node->data.title), FieldText(node->data.text)});
        SpecNode* next = node->next;
        delete node;
        node = next;
    }
    record.notes = nullptr;
    return notes;
}

// Calls `generator` on a fresh host record on the calling thread.
inline Character Generate(GeneratorFunction generator) {
    Record record = HostRecord();
    generator(record);
    Character character;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    character.fields.assign(bytes, bytes + offsetof(Record, notes));
    character.notes = TakeNotes(record);
    return character;
}

}  // namespace windows_test
