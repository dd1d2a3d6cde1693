// A DLL whose entry function refuses the load at process attach, as the plug-in's does when no
// thread-local storage slot is free: LoadLibrary fails with ERROR_DLL_INIT_FAILED.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
}
