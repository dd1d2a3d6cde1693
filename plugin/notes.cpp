#include "plugin/notes.h"

void ClearBytes(void* bytes, std::size_t size) { std::memset(bytes, 0, size); }

SpecNode* StartNotes(Record& record, const char* generator_title) {
    SpecNode* head = new SpecNode;
    ClearBytes(head, sizeof *head);  // no heap contents reach the host
    record.notes = head;
    WriteText(head->data.title, "Type");
    std::memcpy(head->data.text, generator_title, std::strlen(generator_title) + 1);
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
