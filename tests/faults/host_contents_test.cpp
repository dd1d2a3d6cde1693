// No stack or heap contents reach the host: with the stack below the caller and every new heap
// block filled with a pattern that no rules answer contains, no note carries the pattern.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/random.h"
#include "tests/faults/fault_support.h"
#include "tests/support/rules_double.h"
#include "tests/support/test_alloc.h"

namespace {

using faults::Case;
using faults::Generator;
using faults::kCases;

constexpr unsigned char kPattern = 0xA5;  // the double writes only ASCII
constexpr std::size_t kStackFill = 256 * 1024;

// Makes the compiler assume that `block` is read and written here.
inline void Escape(void* block) {
#if defined(__GNUC__)
    asm volatile("" : : "r"(block) : "memory");
#endif
}

// Leaves the pattern in the stack that the next call from the same frame will use.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void FillStack() {
    unsigned char buffer[kStackFill];
    std::memset(buffer, kPattern, sizeof buffer);
    Escape(buffer);
}

// An uninitialised frame like a generator's, copied out: shows that FillStack reaches it.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
std::size_t
PatternBytesInFreshFrame() {
    unsigned char entries[25 * sizeof(SpecData)];
    unsigned char copy[sizeof entries];
    Escape(entries);
    std::memcpy(copy, entries, sizeof copy);  // copying indeterminate bytes as unsigned char
    std::size_t found = 0;
    for (unsigned char byte : copy)
        found += byte == kPattern ? 1u : 0u;
    return found;
}

class HostContents : public ::testing::TestWithParam<Case> {};

TEST_P(HostContents, NoNoteCarriesStackOrHeapBytes) {
    const Case& c = GetParam();
    const std::uint32_t seed =
        c.generator == Generator::Monster ? faults::SeedForClassRoll(c.class_roll) : 4242u;

    FillStack();
    ASSERT_GT(PatternBytesInFreshFrame(), sizeof(SpecData)) << "the stack fill misses the frame";

    // Short answers: every entry keeps most of its bytes behind the NULs as they were.
    rules_double::Reset();
    int slot = 0;
    rules_double::ThisScript().fallback = [slot](rules_double::Op op,
                                                 const rules_double::Call&) mutable {
        return rules_double::Answer{"t",
                                    op == rules_double::Op::FindBionicLimb
                                        ? "Hand and Arm- 50MDC"
                                        : "x" + std::to_string(slot),
                                    ++slot, std::nullopt};
    };
    Record record{};
    SeedRandom(seed);
    test_alloc::SetFill(kPattern);
    FillStack();
    faults::FunctionOf(c.generator)(record);
    test_alloc::SetFill(-1);

    const auto list = faults::ListOf(record.notes);
    ASSERT_FALSE(list.empty());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&list[i]->data);
        for (std::size_t b = 0; b < sizeof(SpecData); ++b) {
            ASSERT_NE(bytes[b], kPattern) << "note " << i << ", byte " << b;
        }
    }
    faults::FreeList(record.notes);
}

INSTANTIATE_TEST_SUITE_P(Generators, HostContents, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The heap fill itself works: a block from operator new carries the pattern.
TEST(HostContentsFill, NewBlocksCarryThePattern) {
    test_alloc::SetFill(kPattern);
    void* block = ::operator new(sizeof(SpecNode));
    test_alloc::SetFill(-1);
    Escape(block);
    const auto* bytes = static_cast<const unsigned char*>(block);
    std::size_t found = 0;
    for (std::size_t b = 0; b < sizeof(SpecData); ++b)
        found += bytes[b] == kPattern ? 1u : 0u;
    ::operator delete(block);
    EXPECT_EQ(found, sizeof(SpecData));
}

}  // namespace
