// A Common.dll that gives itself away: the stand-in's fifteen operations, and at process attach
// it leaves the file "common-marker-loaded.txt" in the working directory. Placed where the
// plug-in must not look, it shows whether a load took it from there.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        HANDLE file = CreateFileW(L"common-marker-loaded.txt", GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    return TRUE;
}
