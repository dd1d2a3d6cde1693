#include "host/plugin.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <climits>
#include <cstdint>
#include <string>

namespace host {
namespace {

#if defined(_WIN32)

std::string LastErrorText() {
    const DWORD code = GetLastError();
    char* text = nullptr;
    const DWORD size = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message =
        size != 0 && text != nullptr ? std::string(text, size) : "error " + std::to_string(code);
    if (text != nullptr) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return message;
}

void* Open(const std::string& path, std::string& why) {
    // Common.dll is looked for beside the plug-in, wherever the plug-in is.
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) why = LastErrorText();
    return reinterpret_cast<void*>(module);
}

void* Symbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void Close(void* handle) {
    FreeLibrary(static_cast<HMODULE>(handle));
}

#else

void* Open(const std::string& path, std::string& why) {
    // A name without a slash would send dlopen through the library search path; the user
    // means a file, so look for it where they said.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* text = dlerror();
        why = text != nullptr ? text : "unknown error";
        // dlerror starts with the file name, which our own message already gives.
        const std::string prefix = file + ": ";
        if (why.compare(0, prefix.size(), prefix) == 0) why.erase(0, prefix.size());
    }
    return handle;
}

void* Symbol(void* handle, const char* name) {
    return dlsym(handle, name);
}

void Close(void* handle) {
    dlclose(handle);
}

#endif

GeneratorFunction Generator(void* symbol) {
    return reinterpret_cast<GeneratorFunction>(reinterpret_cast<std::uintptr_t>(symbol));
}

}  // namespace

ExportNames PlatformExports() {
#if defined(_WIN32)
    return {"@MakeHumanRCC$qr6Record", "@MakePredator$qr6Record",
            "@MakeIntelligentMonster$qr6Record"};
#else
    return {"_Z12MakeHumanRCCR6Record", "_Z12MakePredatorR6Record",
            "_Z22MakeIntelligentMonsterR6Record"};
#endif
}

const char* PluginFileName() {
#if defined(_WIN32)
    return "varnsgen.dll";
#else
    return "libvarnsgen.so";
#endif
}

std::string DefaultPluginPath() {
    std::string exe;
#if defined(_WIN32)
    char buffer[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    if (n > 0 && n < MAX_PATH) exe.assign(buffer, n);
    const std::size_t slash = exe.find_last_of("\\/");
#else
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer) {
        exe.assign(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t slash = exe.find_last_of('/');
#endif
    if (slash == std::string::npos) return PluginFileName();
    return exe.substr(0, slash + 1) + PluginFileName();
}

bool LoadPlugin(const std::string& path, Plugin& plugin, std::string& error) {
    std::string why;
    void* handle = Open(path, why);
    if (handle == nullptr) {
        error = "cannot load the plug-in " + path + ": " + why;
        return false;
    }
    const ExportNames names = PlatformExports();
    const char* wanted[] = {names.human, names.predator, names.monster};
    GeneratorFunction found[3] = {};
    for (int i = 0; i < 3; ++i) {
        found[i] = Generator(Symbol(handle, wanted[i]));
        if (found[i] == nullptr) {
            error = "the plug-in " + path + " has no export " + wanted[i];
            Close(handle);
            return false;
        }
    }
    plugin.handle = handle;
    plugin.human = found[0];
    plugin.predator = found[1];
    plugin.monster = found[2];
    return true;
}

void UnloadPlugin(Plugin& plugin) {
    if (plugin.handle != nullptr) Close(plugin.handle);
    plugin = Plugin{};
}

}  // namespace host
