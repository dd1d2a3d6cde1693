#include "plugin/random.h"

#include <ctime>

#include "plugin/seed_override.h"

#if defined(_WIN32)
#include <windows.h>
#endif

using random_detail::Output;
using random_detail::Step;

std::uint32_t ClockSeed() {
    std::uint32_t seed = 0;
    if (seed_override::SeedFromEnvironment(seed)) return seed;
    return static_cast<std::uint32_t>(std::time(nullptr));
}

#if defined(_WIN32)
namespace {

// Windows keeps the state in a slot of the system's thread-local storage, not in a C++
// thread_local: the compiler's thread_local lives in blocks that the thread library makes on
// first use, so a seed written at a thread attach was lost once the thread library started its
// own thread (std::thread), and making the block needs the heap. The slot holds state ^ 1, so a
// slot that nobody wrote (0) reads as state 1.
//
// The slot is taken when the module starts (for the DLL: the C runtime's part of process attach,
// just before DllEntryPoint, which takes it if that failed and fails the load if it still
// cannot) and given back at FreeLibrary, so loading and unloading leaks none. Programs that
// link these objects directly take it at start-up the same way. The loader lock orders taking
// and giving back against every other entry call.
DWORD g_slot = TLS_OUT_OF_INDEXES;

[[maybe_unused]] const bool g_slot_taken_at_start = random_detail::TakeStateSlot();

std::uint32_t LoadState() {
    const auto stored = reinterpret_cast<std::uintptr_t>(TlsGetValue(g_slot));
    return static_cast<std::uint32_t>(stored) ^ 1u;
}

void StoreState(std::uint32_t state) {
    TlsSetValue(g_slot, reinterpret_cast<void*>(static_cast<std::uintptr_t>(state ^ 1u)));
}

}  // namespace

namespace random_detail {

bool TakeStateSlot() {
    if (g_slot == TLS_OUT_OF_INDEXES) g_slot = TlsAlloc();
    return g_slot != TLS_OUT_OF_INDEXES;
}

void GiveBackStateSlot() {
    if (g_slot == TLS_OUT_OF_INDEXES) return;
    TlsFree(g_slot);
    g_slot = TLS_OUT_OF_INDEXES;
}

bool HasStateSlot() {
    return g_slot != TLS_OUT_OF_INDEXES;
}

}  // namespace random_detail

void SeedRandom(std::uint32_t seed) {
    StoreState(seed);
}

int NextRandom() {
    const std::uint32_t state = Step(LoadState());
    StoreState(state);
    return Output(state);
}

RandomContext::RandomContext() : state(LoadState()) {}

RandomContext::~RandomContext() {
    StoreState(static_cast<std::uint32_t>(state));
}

int Roll(int count, int sides, int add, int multiplier, int post) {
    if (sides == 0) return 0;
    std::uint32_t state = LoadState();
    const int result = random_detail::RollOn(state, count, sides, add, multiplier, post);
    StoreState(state);
    return result;
}

#else

namespace random_detail {

constinit thread_local State t_state = {1, false};

std::uint32_t SeedFromClock() {
    t_state.value = ClockSeed();
    t_state.seeded = true;
    return t_state.value;
}

}  // namespace random_detail

using random_detail::t_state;

void SeedRandom(std::uint32_t seed) {
    t_state.value = seed;
    t_state.seeded = true;
}

int NextRandom() {
    const std::uint32_t state =
        Step(t_state.seeded ? t_state.value : random_detail::SeedFromClock());
    t_state.value = state;
    return Output(state);
}

#endif
