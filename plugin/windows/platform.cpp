// The Windows roll state and the entry function.
#include "plugin/entry.h"
#include "plugin/random.h"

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

}  // namespace

namespace random_detail {

std::uint32_t LoadState() {
    const auto stored = reinterpret_cast<std::uintptr_t>(TlsGetValue(g_slot));
    return static_cast<std::uint32_t>(stored) ^ 1u;
}

void StoreState(std::uint32_t value) {
    TlsSetValue(g_slot, reinterpret_cast<void*>(static_cast<std::uintptr_t>(value ^ 1u)));
}

void SeedState(std::uint32_t seed) {
    StoreState(seed);
}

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

int VARNSGEN_STDCALL DllEntryPoint(void* /*module*/, unsigned long reason, void* reserved) {
    // Without a TLS slot every thread would roll from state 1 for ever: fail the load instead.
    if (reason == kProcessAttach && !random_detail::TakeStateSlot()) return 0;
    if (!random_detail::HasStateSlot()) return 1;  // nothing to seed, e.g. after a failed attach
    SeedRandom(ClockSeed());
    // FreeLibrary (a null `reserved`) gives the slot back; at process exit it dies with the
    // process.
    if (reason == kProcessDetach && reserved == nullptr) random_detail::GiveBackStateSlot();
    return 1;
}
