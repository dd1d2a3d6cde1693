/*
 * Replaces the global operator new and delete with wrappers around malloc and free that consult
 * one block of data per thread. Arm clears the counts and starts them, the operators update them
 * while armed, and Count, SizeOf and Released read them, also after Disarm. An installed hook and
 * the fill byte survive Arm, so they can be set before it.
 */
#include "tests/support/test_alloc.h"

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(_WIN32)
#include <windows.h>
#endif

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

struct ThreadData {
    State state;
    int fill = -1;
};

// The calling thread's data. operator delete runs until the process ends, after mingw-w64 has
// released the emulated TLS of the main thread, so on Windows the data sits behind a system TLS
// slot and is left to the process; elsewhere it is an ordinary thread_local.
#if defined(_WIN32)
ThreadData& ThisThread() {
    static const DWORD slot = TlsAlloc();
    auto* data = static_cast<ThreadData*>(TlsGetValue(slot));
    if (data == nullptr) {
        // The block comes from malloc because operator new itself calls ThisThread and would
        // recurse without end; placement new then applies the member defaults, such as fill = -1.
        void* block = std::malloc(sizeof(ThreadData));
        if (block == nullptr) std::abort();
        data = new (block) ThreadData;
        TlsSetValue(slot, data);
    }
    return *data;
}
#else
thread_local ThreadData t_thread;
ThreadData& ThisThread() {
    return t_thread;
}
#endif

}  // namespace

void Arm(int fail_at, std::size_t only_size) {
    State& state = ThisThread().state;
    const AllocationHook hook = state.hook;
    void* const context = state.hook_context;
    state = State{};
    state.armed = true;
    state.fail_at = fail_at;
    state.only_size = only_size;
    state.hook = hook;
    state.hook_context = context;
}

void Disarm() {
    ThisThread().state.armed = false;
}
int Count() {
    return ThisThread().state.count;
}
std::size_t SizeOf(int i) {
    return i >= 0 && i < kMaxRecorded ? ThisThread().state.sizes[i] : 0;
}
int Released() {
    return ThisThread().state.released;
}

void SetHook(AllocationHook hook, void* context) {
    ThisThread().state.hook = hook;
    ThisThread().state.hook_context = context;
}

void SetFill(int byte) {
    ThisThread().fill = byte;
}

}  // namespace test_alloc

void* operator new(std::size_t size) {
    test_alloc::State& state = test_alloc::ThisThread().state;
    const bool counted = state.armed && (state.only_size == 0 || size == state.only_size);
    int number = 0;
    if (counted) {
        number = ++state.count;
        if (number <= test_alloc::kMaxRecorded) state.sizes[number - 1] = size;
        // Count and size are stored before the hook and the throw, so a failing allocation is
        // still counted. With fail_at 3, numbers 1 and 2 go on to malloc, while 3 and later ones
        // reach the hook and then throw.
        if (state.hook != nullptr) state.hook(number, state.hook_context);
        if (state.fail_at > 0 && number >= state.fail_at) throw std::bad_alloc();
    }
    // malloc(0) may return null, which would pass for exhausted memory, so an empty request takes
    // one byte.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    const int fill = test_alloc::ThisThread().fill;
    if (fill >= 0) std::memset(block, fill, size);
    if (counted && state.only_size != 0 && number <= test_alloc::kMaxRecorded) {
        state.blocks[number - 1] = block;
    }
    return block;
}

void operator delete(void* block) noexcept {
    if (block == nullptr) return;
    test_alloc::State& state = test_alloc::ThisThread().state;
    // Without a size filter, a block allocated before Arm counts too.
    if (state.armed && state.only_size == 0) ++state.released;
    if (state.armed && state.only_size != 0) {
        for (void*& counted : state.blocks) {
            if (counted == block) {
                // Forgetting the address keeps a later, uncounted block at the same address from
                // being counted as a release.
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
