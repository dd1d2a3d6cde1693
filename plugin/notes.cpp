#include "plugin/notes.h"

namespace {

// Copies a node's 272 bytes through the C library's memcpy.
inline void CopyNode(SpecNode& node, const SpecData& entry) {
    std::memcpy(&node.data, &entry, OpaqueSize(sizeof(SpecData)));
}

}  // namespace

SpecNode* StartNotes(Record& record, const SpecData& type_note) {
    SpecNode* head = new SpecNode;  // every byte is written below
    record.notes = head;
    CopyNode(*head, type_note);
    head->next = nullptr;
    return head;
}

SpecNode* AppendSpecs(SpecData* entries, int count, SpecNode* tail) {
    for (int i = 0; i < count; ++i) {
        SpecNode* node = new SpecNode;  // every byte is written below
        tail->next = node;
        tail = node;
        CopyNode(*node, entries[i]);
        node->next = nullptr;
    }
    return tail;
}
