#include "tests/support/test_alloc.h"

#include <cstdlib>
#include <new>

namespace test_alloc {
namespace {

struct State {
    bool armed = false;
    int fail_at = 0;
    int count = 0;
    int released = 0;
    std::size_t sizes[kMaxRecorded] = {};
};

thread_local State t_state;

}  // namespace

void Arm(int fail_at) {
    t_state = State{};
    t_state.armed = true;
    t_state.fail_at = fail_at;
}

void Disarm() { t_state.armed = false; }
int Count() { return t_state.count; }
std::size_t SizeOf(int i) { return i >= 0 && i < kMaxRecorded ? t_state.sizes[i] : 0; }
int Released() { return t_state.released; }

}  // namespace test_alloc

void* operator new(std::size_t size) {
    test_alloc::State& state = test_alloc::t_state;
    if (state.armed) {
        const int number = ++state.count;
        if (number <= test_alloc::kMaxRecorded) state.sizes[number - 1] = size;
        if (state.fail_at > 0 && number >= state.fail_at) throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    if (block == nullptr) return;
    if (test_alloc::t_state.armed) ++test_alloc::t_state.released;
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
