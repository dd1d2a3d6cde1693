#include "plugin/notes.h"

void ClearBytes(void* bytes, std::size_t size) {
    std::memset(bytes, 0, size);
}

namespace {

// Copies a node's 272 bytes through the C library's memcpy (vector moves). GCC is kept from
// seeing the constant size, so it does not expand the copy into a `rep movs`, which is slow to
// start on some x86 processors (clang expands it into vector moves anyway).
#if defined(__clang__)
[[gnu::noinline]]
#else
[[gnu::noipa]]
#endif
void CopyBytes(void* to, const void* from, std::size_t size) {
    std::memcpy(to, from, size);
}

}  // namespace

SpecNode* StartNotes(Record& record, const SpecData& type_note) {
    SpecNode* head = new SpecNode;  // every byte is written below
    record.notes = head;
    CopyBytes(&head->data, &type_note, sizeof(SpecData));
    head->next = nullptr;
    return head;
}

SpecNode* AppendSpecs(SpecData* entries, int count, SpecNode* tail) {
    for (int i = 0; i < count; ++i) {
        SpecNode* node = new SpecNode;  // every byte is written below
        tail->next = node;
        tail = node;
        CopyBytes(&node->data, &entries[i], sizeof(SpecData));
        node->next = nullptr;
    }
    return tail;
}
