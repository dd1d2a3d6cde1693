#include "tests/support/test_alloc.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace test_alloc {
namespace {

struct State {
    bool armed = false;
    int fail_at = 0;
    int count = 0;
    int released = 0;
    std::size_t only_size = 0;
    std::size_t sizes[kMaxRecorded] = {};
    void* blocks[kMaxRecorded] = {};  // counted blocks not yet released, with only_size set
    AllocationHook hook = nullptr;
    void* hook_context = nullptr;
};

thread_local State t_state;
thread_local int t_fill = -1;

}  // namespace

void Arm(int fail_at, std::size_t only_size) {
    const AllocationHook hook = t_state.hook;
    void* const context = t_state.hook_context;
    t_state = State{};
    t_state.armed = true;
    t_state.fail_at = fail_at;
    t_state.only_size = only_size;
    t_state.hook = hook;
    t_state.hook_context = context;
}

void Disarm() {
    t_state.armed = false;
}
int Count() {
    return t_state.count;
}
std::size_t SizeOf(int i) {
    return i >= 0 && i < kMaxRecorded ? t_state.sizes[i] : 0;
}
int Released() {
    return t_state.released;
}

void SetHook(AllocationHook hook, void* context) {
    t_state.hook = hook;
    t_state.hook_context = context;
}

void SetFill(int byte) {
    t_fill = byte;
}

}  // namespace test_alloc

void* operator new(std::size_t size) {
    test_alloc::State& state = test_alloc::t_state;
    const bool counted = state.armed && (state.only_size == 0 || size == state.only_size);
    int number = 0;
    if (counted) {
        number = ++state.count;
        if (number <= test_alloc::kMaxRecorded) state.sizes[number - 1] = size;
        if (state.hook != nullptr) state.hook(number, state.hook_context);
        if (state.fail_at > 0 && number >= state.fail_at) throw std::bad_alloc();
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    if (test_alloc::t_fill >= 0) std::memset(block, test_alloc::t_fill, size);
    if (counted && state.only_size != 0 && number <= test_alloc::kMaxRecorded) {
        state.blocks[number - 1] = block;
    }
    return block;
}

void operator delete(void* block) noexcept {
    if (block == nullptr) return;
    test_alloc::State& state = test_alloc::t_state;
    if (state.armed && state.only_size == 0) ++state.released;
    if (state.armed && state.only_size != 0) {
        for (void*& counted : state.blocks) {
            if (counted == block) {
                counted = nullptr;
                ++state.released;
                break;
            }
        }
    }
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}
