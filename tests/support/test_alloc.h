// A test-only allocator: the program that links this replaces the global operator new and
// delete. While armed on a thread it counts that thread's allocations, records their sizes, and
// can make the k-th one throw std::bad_alloc. Other threads and a disarmed thread allocate as
// usual. Every block is released with free(), so LeakSanitizer still sees what is left over.
#pragma once

#include <cstddef>

namespace test_alloc {

constexpr int kMaxRecorded = 256;

// Starts counting on the calling thread; the allocation numbered `fail_at` (1 = the first) and
// every later one throws. 0 never fails.
void Arm(int fail_at = 0);
// Stops counting and failing on the calling thread; the counts stay readable.
void Disarm();
// Allocations attempted since Arm, the failed ones included.
int Count();
// Size of allocation `i` (0-based) since Arm, for i below kMaxRecorded.
std::size_t SizeOf(int i);
// Blocks released through operator delete since Arm.
int Released();

// Arms for the life of a scope.
struct Armed {
    explicit Armed(int fail_at = 0) { Arm(fail_at); }
    ~Armed() { Disarm(); }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;
};

}  // namespace test_alloc
