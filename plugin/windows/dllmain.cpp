// The DLL's entry as the C runtime's start-up calls it; the runtime sets itself up first, then
// every loader notification reaches DllEntryPoint unchanged.
#include <windows.h>

#include "plugin/entry.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    return DllEntryPoint(module, reason, reserved);
}
