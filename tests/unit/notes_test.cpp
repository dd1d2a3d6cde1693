// AppendSpecs and the fixed-text writer.
#include "plugin/notes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "tests/support/test_alloc.h"
#include "tests/unit/harness.h"

namespace {

// Entries whose every byte is set, with NULs in the middle of both strings.
void FillEntries(SpecData* entries, int count) {
    for (int e = 0; e < count; ++e) {
        auto* bytes = reinterpret_cast<unsigned char*>(&entries[e]);
        for (std::size_t i = 0; i < sizeof(SpecData); ++i) {
            // The pattern starts 31 higher for each entry and wraps at 256, so a node filled from
            // the wrong entry fails the byte comparison.
            bytes[i] = static_cast<unsigned char>(0x80u + static_cast<unsigned>(e) * 31u + i);
        }
        // Two bytes and five bytes end exactly at each string's NUL, which leaves the pattern
        // standing behind it.
        std::memcpy(entries[e].title, "T\0", 2);
        std::memcpy(entries[e].text, "text\0", 5);
    }
}

TEST(AppendSpecs, NoEntriesAllocateAndWriteNothing) {
    SpecData entries[1];
    FillEntries(entries, 1);
    for (const int count : {0, -1, INT_MIN}) {
        SpecNode tail{};
        SpecNode marker{};
        tail.next = &marker;  // whatever the tail leads to stays
        SpecNode* result = nullptr;
        {
            test_alloc::Armed armed;
            result = AppendSpecs(entries, count, &tail);
            EXPECT_EQ(test_alloc::Count(), 0) << count;
        }
        EXPECT_EQ(result, &tail) << count;
        EXPECT_EQ(tail.next, &marker) << count;
    }
}

TEST(AppendSpecs, ThreeEntriesBecomeAChainOfFullCopies) {
    SpecData entries[3];
    FillEntries(entries, 3);
    SpecData before[3];
    // Taken byte for byte, so the last check also sees a write behind the NULs.
    std::memcpy(before, entries, sizeof entries);
    SpecNode tail{};
    tail.next = nullptr;
    SpecNode* result = nullptr;
    {
        test_alloc::Armed armed;
        result = AppendSpecs(entries, 3, &tail);
        EXPECT_EQ(test_alloc::Count(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(test_alloc::SizeOf(i), sizeof(SpecNode));
    }
    const std::vector<SpecNode*> chain = unit::ListOf(tail.next);
    ASSERT_EQ(chain.size(), 3u);
    // The returned node is the new end of the list, the one a further append would start from.
    EXPECT_EQ(result, chain[2]);
    EXPECT_EQ(chain[2]->next, nullptr);
    for (int i = 0; i < 3; ++i) {
        // A string comparison would stop at the early NULs and miss the rest of the entry.
        EXPECT_EQ(
            std::memcmp(&chain[static_cast<std::size_t>(i)]->data, &entries[i], sizeof(SpecData)),
            0)
            << "copy of entry " << i << ", bytes behind the NULs included";
    }
    EXPECT_EQ(std::memcmp(before, entries, sizeof entries), 0) << "the entries are only read";
    // Freeing starts at tail.next because tail itself is on the stack.
    unit::FreeList(tail.next);
}

TEST(WriteText, CopiesTheTextAndItsNulOnly) {
    char field[16];
    // The filler shows how far each write reaches.
    std::memset(field, 'x', sizeof field);
    WriteText(field, "Notes");
    // Six bytes written, ten fillers left.
    EXPECT_EQ(std::memcmp(field, "Notes\0xxxxxxxxxx", sizeof field), 0);
    WriteText(field, "");
    // Empty text writes one NUL over the N and leaves "otes" from the previous call.
    EXPECT_EQ(std::memcmp(field, "\0otes\0xxxxxxxxxx", sizeof field), 0);
    // Fifteen characters and the NUL fill the 16 bytes exactly, the longest text this field can
    // hold.
    WriteText(field, "Fifteen chars..");
    EXPECT_EQ(std::memcmp(field, "Fifteen chars..", sizeof field), 0);
}

}  // namespace
