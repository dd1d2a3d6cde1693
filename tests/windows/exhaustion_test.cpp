// Memory exhaustion across modules: this program uses up its 32-bit address space, leaves room
// for a chosen number of nodes, and calls a generator of varnsgen.dll. std::bad_alloc must reach
// this program through the shared GCC runtime, and the record's list must be as the generators
// promise: `notes` as the host left it when the head failed, otherwise a well-formed list.
#include <gtest/gtest.h>
#include <malloc.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "tests/windows/plugin_dll.h"

namespace {

// Holds every block of address space and heap that it can get, until Release. Its storage is
// static, so taking memory allocates nothing else. One thread uses it at a time.
struct Exhaustion {
    // Node-sized heap blocks, each between two held blocks so that freeing it frees room for
    // exactly one node.
    static void PrepareSpares() {
        for (int i = 0; i < kSpares; ++i) {
            spares_[i] = std::malloc(sizeof(SpecNode));
            guards_[i] = std::malloc(sizeof(SpecNode));
        }
    }

    // Reserves the free address space, then takes the heap's remaining room down to its
    // smallest blocks, then gives back `room` spare blocks. Returns false if the process
    // still has room for a node (nothing was exhausted).
    static bool Take(int room) {
        for (SIZE_T size = SIZE_T{1} << 30; size >= SIZE_T{64} << 10; size /= 2) {
            while (reserved_count_ < kMaxReserved) {
                void* block = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
                if (block == nullptr) break;
                reserved_[reserved_count_++] = block;
            }
        }
        for (std::size_t size = std::size_t{1} << 20; size >= 8; size /= 2) {
            while (heap_count_ < kMaxHeap) {
                void* block = std::malloc(size);
                if (block == nullptr) break;
                heap_[heap_count_++] = block;
            }
        }
        void* probe = std::malloc(sizeof(SpecNode));
        if (probe != nullptr) {
            std::free(probe);
            return false;
        }
        for (int i = 0; i < room; ++i) {
            std::free(spares_[i]);
            spares_[i] = nullptr;
        }
        return true;
    }

    // Throwing needs a little heap the first time in a process, which the host's process will
    // have had long before memory runs out: the unwinder's one-time set-up goes through the
    // thread library's pthread_once, which allocates unchecked, and the C++ runtime's
    // emergency pool for exception objects (used once malloc fails) is guarded by a lock that
    // the thread library makes on first use, from the heap; without it, reporting the failed
    // lock throws again, without end. So this throws once with memory to spare and once with
    // no more than a small block of heap left.
    static void PrimeThrowing() {
        try {
            throw std::bad_alloc();
        } catch (const std::bad_alloc&) {
        }
        Take(0);
        for (int i = heap_count_ - 1; i >= 0; --i) {
            const std::size_t size = _msize(heap_[i]);
            if (size >= 32 && size < 256) {
                std::free(heap_[i]);
                heap_[i] = nullptr;
                break;
            }
        }
        try {
            throw std::bad_alloc();
        } catch (const std::bad_alloc&) {
        }
        Release();
    }

    static void Release() {
        while (heap_count_ > 0) {
            std::free(heap_[--heap_count_]);
        }
        while (reserved_count_ > 0) {
            VirtualFree(reserved_[--reserved_count_], 0, MEM_RELEASE);
        }
        for (int i = 0; i < kSpares; ++i) {
            std::free(spares_[i]);
            std::free(guards_[i]);
            spares_[i] = guards_[i] = nullptr;
        }
    }

    static constexpr int kSpares = 32;
    static constexpr int kMaxReserved = 1 << 15;
    static constexpr int kMaxHeap = 1 << 16;
    static inline void* reserved_[kMaxReserved];
    static inline void* heap_[kMaxHeap];
    static inline void* spares_[kSpares];
    static inline void* guards_[kSpares];
    static inline int reserved_count_ = 0;
    static inline int heap_count_ = 0;
};

struct GeneratorCase {
    const char* export_name;
    const char* title;      // the text of the "Type" note
    std::size_t full_list;  // notes of a complete call; 0 where it depends on the roll
};

const GeneratorCase kGenerators[] = {
    {VARNSGEN_HUMAN_EXPORT, "The Varns Creator Simple Human", 2},
    {VARNSGEN_PREDATOR_EXPORT, "The Varns Creator Random Predator", 11},
    {VARNSGEN_MONSTER_EXPORT, "The Varns Creator Random Intelligent Supernatural Demon", 0},
};

void PrintTo(const GeneratorCase& generator, std::ostream* out) {
    *out << generator.export_name;
}

// Whether every note of a list is a filled entry: both strings end within their fields.
bool Filled(const SpecNode& node) {
    return std::memchr(node.data.title, 0, sizeof node.data.title) != nullptr &&
           std::memchr(node.data.text, 0, sizeof node.data.text) != nullptr;
}

class Exhausted : public testing::TestWithParam<GeneratorCase> {
protected:
    void SetUp() override {
        module_ = LoadLibraryA("varnsgen.dll");
        ASSERT_NE(module_, nullptr) << "LoadLibrary failed: error " << GetLastError();
        generator_ = windows_test::FindGenerator(module_, GetParam().export_name);
        ASSERT_NE(generator_, nullptr);
        // Every per-thread block of the stand-in Common exists before memory runs out: it makes
        // its thread's blocks at their first use.
        for (int i = 0; i < 200; ++i) {
            for (const GeneratorCase& other : kGenerators) {
                windows_test::Generate(windows_test::FindGenerator(module_, other.export_name));
            }
        }
        Exhaustion::PrimeThrowing();
    }
    void TearDown() override {
        if (module_ != nullptr) FreeLibrary(module_);
    }

    HMODULE module_ = nullptr;
    GeneratorFunction generator_ = nullptr;
};

TEST_P(Exhausted, BadAllocReachesTheHostAndTheListIsWellFormed) {
    const GeneratorCase& generator = GetParam();
    bool head_failed_seen = false;
    bool part_list_seen = false;
    bool complete_seen = false;

    for (int room = 0; room <= Exhaustion::kSpares; ++room) {
        SCOPED_TRACE(testing::Message() << "room for " << room << " nodes");
        SpecNode old_head{};
        std::memcpy(old_head.data.title, "Old", 4);
        Record record = windows_test::HostRecord();
        record.notes = &old_head;

        Exhaustion::PrepareSpares();
        bool threw_bad_alloc = false;
        bool threw_other = false;
        const bool exhausted = Exhaustion::Take(room);
        if (exhausted) {
            try {
                generator_(record);
            } catch (const std::bad_alloc&) {
                threw_bad_alloc = true;
            } catch (...) {
                threw_other = true;
            }
        }
        Exhaustion::Release();
        ASSERT_TRUE(exhausted) << "the address space was not used up";
        ASSERT_FALSE(threw_other) << "something other than std::bad_alloc arrived";

        if (threw_bad_alloc && record.notes == &old_head) {
            head_failed_seen = true;
            EXPECT_STREQ(old_head.data.title, "Old");
            EXPECT_EQ(old_head.next, nullptr);
            continue;
        }
        ASSERT_NE(record.notes, &old_head) << "a complete call left the old list";
        std::size_t length = 0;
        bool filled = true;
        for (const SpecNode* node = record.notes; node != nullptr && length <= 1000;
             node = node->next) {
            ++length;
            filled = filled && Filled(*node);
        }
        ASSERT_LE(length, 1000u) << "the list does not end";
        EXPECT_TRUE(filled) << "a note of the list is not a filled entry";
        EXPECT_EQ(windows_test::FieldText(record.notes->data.title), "Type");
        EXPECT_EQ(windows_test::FieldText(record.notes->data.text), generator.title);
        const std::size_t taken = windows_test::TakeNotes(record).size();
        EXPECT_EQ(taken, length);
        if (threw_bad_alloc) {
            part_list_seen = true;
            if (generator.full_list != 0) {
                EXPECT_LT(length, generator.full_list);
            }
        } else {
            complete_seen = true;
            if (generator.full_list != 0) {
                EXPECT_EQ(length, generator.full_list);
            }
        }
    }
    EXPECT_TRUE(head_failed_seen) << "no call failed at its head node";
    EXPECT_TRUE(part_list_seen) << "no call failed after its head node";
    EXPECT_TRUE(complete_seen) << "no call completed with room for all its nodes";
}

INSTANTIATE_TEST_SUITE_P(Generators, Exhausted, testing::ValuesIn(kGenerators),
                         [](const testing::TestParamInfo<GeneratorCase>& param) {
                             const std::string name = param.param.export_name;
                             return name.substr(1, name.find('$') - 1);
                         });

}  // namespace
