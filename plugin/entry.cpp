#include "plugin/entry.h"

#include "plugin/random.h"

int VARNSGEN_STDCALL DllEntryPoint(void* /*module*/, unsigned long /*reason*/, void* /*reserved*/) {
    SeedRandom(ClockSeed());
    return 1;
}

#if !defined(_WIN32)
// Linux has no loader call: seed the loading thread when the library is loaded.
__attribute__((constructor)) static void SeedLoadingThread() {
    DllEntryPoint(nullptr, kProcessAttach, nullptr);
}
#endif
