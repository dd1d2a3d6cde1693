// The benchmark program's operator new and delete: malloc and free, plus a per-thread count
// that setup code switches on to learn how many allocations a call makes. Timed loops run with
// counting off, so generators and floors pay the same, near-zero, extra cost.
#pragma once

namespace bench {

struct AllocationCounts {
    int allocated = 0;
    int released = 0;
};

// Starts counting on the calling thread, from zero.
void StartCounting();
// Stops counting on the calling thread and returns what was counted since StartCounting.
AllocationCounts StopCounting();

}  // namespace bench
