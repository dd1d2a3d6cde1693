/*
 * Looks up an export by name, on Windows through the module's file name and elsewhere through the
 * library handle; each platform ignores the other argument.
 */
#include "host/system/module_symbol.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace host {

void* ModuleSymbol([[maybe_unused]] void* library, [[maybe_unused]] const wchar_t* module_file,
                   const char* name) {
#ifdef _WIN32
    HMODULE module = GetModuleHandleW(module_file);
    if (module == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(module, name));
#else
    if (library == nullptr) return nullptr;
    return dlsym(library, name);
#endif
}

}  // namespace host
