// A test-only allocator: the program that links this replaces the global operator new and
// delete. While armed on a thread it counts that thread's allocations, records their sizes, and
// can make the k-th one throw std::bad_alloc. Other threads and a disarmed thread allocate as
// usual. Every block is released with free(), so LeakSanitizer still sees what is left over.
#pragma once

#include <cstddef>

namespace test_alloc {

constexpr int kMaxRecorded = 256;

// Starts counting on the calling thread; the allocation numbered `fail_at` (1 = the first) and
// every later one throws. 0 never fails. With `only_size` set, only allocations of exactly that
// many bytes are counted, recorded and failed (others pass untouched), and Released() counts
// only the release of such a counted block.
void Arm(int fail_at = 0, std::size_t only_size = 0);
// Stops counting and failing on the calling thread; the counts stay readable.
void Disarm();
// Allocations attempted since Arm, the failed ones included.
int Count();
// Size of allocation `i` (0-based) since Arm, for i below kMaxRecorded.
std::size_t SizeOf(int i);
// Blocks released through operator delete since Arm.
int Released();

// Called on the calling thread for each counted allocation, with its number (1 = the first),
// before it may fail; null to stop. Must not allocate.
using AllocationHook = void (*)(int number, void* context);
void SetHook(AllocationHook hook, void* context);

// Fills every block that operator new hands out on the calling thread with `byte` (armed or
// not), as stale heap contents would; -1 to stop.
void SetFill(int byte);

// Arms for the life of a scope.
struct Armed {
    explicit Armed(int fail_at = 0, std::size_t only_size = 0) { Arm(fail_at, only_size); }
    ~Armed() { Disarm(); }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;
};

}  // namespace test_alloc
