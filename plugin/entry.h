// The library's entry function and load-time seeding.
//
// The Windows loader calls DllEntryPoint (through the C runtime's DLL start-up, which must run
// first) on the loading thread at process attach and on every thread that starts while the
// library is loaded. On Linux an ELF constructor makes the process-attach call on the loading
// thread; other threads seed themselves at their first draw (plugin/random.h). Each platform's
// file defines it (plugin/posix/platform.cpp, plugin/windows/platform.cpp).
#pragma once

#include "platform.h"  // VARNSGEN_STDCALL

// Loader reason codes.
enum : unsigned long {
    kProcessDetach = 0,
    kProcessAttach = 1,
    kThreadAttach = 2,
    kThreadDetach = 3,
};

// Seeds the calling thread's random state from ClockSeed() (time(), or VARNSGEN_SEED when set)
// for every reason code, and returns 1. Windows only: at process attach it makes sure the state's
// TLS slot is held and returns 0, failing the load, when no slot can be had; at process detach
// with a null `reserved` (FreeLibrary) it gives the slot back. `module` is unused.
int VARNSGEN_STDCALL DllEntryPoint(void* module, unsigned long reason, void* reserved);
