#include "plugin/notes.h"

void ClearBytes(void* bytes, std::size_t size) {
    std::memset(bytes, 0, size);
}

SpecNode* StartNotes(Record& record, const SpecData& type_note) {
    SpecNode* head = new SpecNode;  // every byte is written below
    record.notes = head;
    std::memcpy(&head->data, &type_note, sizeof(SpecData));
    head->next = nullptr;
    return head;
}

SpecNode* AppendSpecs(SpecData* entries, int count, SpecNode* tail) {
    for (int i = 0; i < count; ++i) {
        SpecNode* node = new SpecNode;  // every byte is written below
        tail->next = node;
        tail = node;
        std::memcpy(&node->data, &entries[i], sizeof(SpecData));
        node->next = nullptr;
    }
    return tail;
}
