/*
 * Replaces the program's global operator new and delete, which both count into the calling
 * thread's t_counting while it is on.
 */
#include "bench/counting_new.h"

#include <cstdlib>
#include <new>

namespace bench {
namespace {

struct Counting {
    bool on = false;
    AllocationCounts counts;
};

thread_local Counting t_counting;

}  // namespace

void StartCounting() {
    t_counting = Counting{true, {}};
}

AllocationCounts StopCounting() {
    t_counting.on = false;
    return t_counting.counts;
}

}  // namespace bench

void* operator new(std::size_t size) {
    bench::Counting& counting = bench::t_counting;
    if (counting.on) ++counting.counts.allocated;
    // malloc may return null for zero bytes, which would throw bad_alloc here, so a zero size asks
    // for one byte.
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    if (block == nullptr) return;
    bench::Counting& counting = bench::t_counting;
    if (counting.on) ++counting.counts.released;
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}
