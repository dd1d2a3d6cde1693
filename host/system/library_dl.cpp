// Loading the plug-in on Linux and other POSIX systems: dlopen. The WebAssembly build binds it
// statically instead (library_static.cpp).
#include <dlfcn.h>

#include <string>

#include "host/system/system.h"

namespace host {

void* OpenLibrary(const std::string& path, std::string& why) {
    // A name without a slash would send dlopen through the library search path; the user
    // means a file, so look for it where they said.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* text = ::dlerror();
        why = text != nullptr ? text : "unknown error";
        // dlerror starts with the file name, which the caller's message already gives.
        const std::string prefix = file + ": ";
        if (why.compare(0, prefix.size(), prefix) == 0) why.erase(0, prefix.size());
    }
    return handle;
}

void* LibrarySymbol(void* library, const char* name) {
    return ::dlsym(library, name);
}

void CloseLibrary(void* library) {
    ::dlclose(library);
}

const char* OperationName(const OperationNames& names) {
    return names.elf;
}

void* CommonSymbol(void* library, const char* name) {
    return library == nullptr ? nullptr : ::dlsym(library, name);
}

}  // namespace host
