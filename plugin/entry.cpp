#include "plugin/entry.h"

#include "plugin/random.h"

int VARNSGEN_STDCALL DllEntryPoint(void* /*module*/, unsigned long reason, void* reserved) {
#if defined(_WIN32)
    // Without a TLS slot every thread would roll from state 1 for ever: fail the load instead.
    if (reason == kProcessAttach && !random_detail::TakeStateSlot()) return 0;
    if (!random_detail::HasStateSlot()) return 1;  // nothing to seed, e.g. after a failed attach
    SeedRandom(ClockSeed());
    // FreeLibrary (a null `reserved`) gives the slot back; at process exit it dies with the
    // process.
    if (reason == kProcessDetach && reserved == nullptr) random_detail::GiveBackStateSlot();
#else
    (void)reason;
    (void)reserved;
    SeedRandom(ClockSeed());
#endif
    return 1;
}

#if !defined(_WIN32)
// Linux has no loader call: seed the loading thread when the library is loaded.
__attribute__((constructor)) static void SeedLoadingThread() {
    DllEntryPoint(nullptr, kProcessAttach, nullptr);
}
#endif
