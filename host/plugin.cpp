#include "host/plugin.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdint>
#include <string>

#include "host/platform.h"

// The install layout's plug-in folder, relative to the folder that holds varns-roll.
#ifndef VARNSGEN_PLUGIN_DIR_FROM_BIN
#define VARNSGEN_PLUGIN_DIR_FROM_BIN "../lib/varnsgen"
#endif

namespace host {
namespace {

#if defined(_WIN32)

// The system's text for an error code, on one line, with each insert (%1 ...) replaced by
// `file`: FORMAT_MESSAGE_IGNORE_INSERTS leaves them in literally.
std::string SystemText(DWORD code, const std::string& file) {
    wchar_t* text = nullptr;
    const DWORD size = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string raw = size != 0 && text != nullptr ? Narrow(std::wstring_view(text, size))
                                                   : "error " + std::to_string(code);
    if (text != nullptr) LocalFree(text);
    std::string message;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 1 < raw.size() && raw[i + 1] >= '1' && raw[i + 1] <= '9') {
            message += file;
            ++i;
            while (i + 1 < raw.size() && raw[i + 1] >= '0' && raw[i + 1] <= '9')
                ++i;
        } else if (raw[i] == '\r' || raw[i] == '\n') {
            if (!message.empty() && message.back() != ' ') message += ' ';
        } else {
            message += raw[i];
        }
    }
    while (!message.empty() && (message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message;
}

// The whole file, up to 256 MB; "" if it cannot be read.
std::string ReadWholeFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    std::string bytes;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= (256 << 20)) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD read = 0;
        if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
            read = 0;
        bytes.resize(read);
    }
    CloseHandle(file);
    return bytes;
}

std::wstring FolderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// Which DLL that the module at `full` imports cannot be found where its load looks: already
// loaded, beside it, or by the default search (varns-roll's folder, the system folders). A DLL
// found beside it is looked into in turn, once. Returns "" when every import can be found.
std::string MissingImport(const std::wstring& full, int depth) {
    const std::wstring folder = FolderOf(full);
    for (const std::string& name : PeImports(ReadWholeFile(full))) {
        const std::wstring wide = Widen(name);
        if (GetModuleHandleW(wide.c_str()) != nullptr) continue;
        const std::wstring beside = folder + wide;
        if (FileExists(beside)) {
            if (depth > 0) {
                const std::string inner = MissingImport(beside, depth - 1);
                if (!inner.empty()) return inner + " (needed by " + name + " beside it)";
            }
            continue;
        }
        HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        if (module != nullptr) {
            FreeLibrary(module);
            continue;
        }
        return name;
    }
    return "";
}

void* Open(const std::string& path, std::string& why) {
    // The search for the plug-in's own imports starts in the plug-in's folder only when it is
    // named by a full path; a relative one is taken from the working directory, as a file.
    const std::wstring wide = Widen(path);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) {
            why = SystemText(GetLastError(), path);
            return nullptr;
        }
        if (n < full.size()) {
            full.resize(n);
            break;
        }
        full.resize(n);
    }
    if (!FileExists(full)) {
        why = "no such file";
        return nullptr;
    }

    // No error dialog for a missing or damaged DLL: the message goes to stderr.
    DWORD old_mode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old_mode);
    HMODULE module = LoadLibraryExW(
        full.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    const DWORD code = module == nullptr ? GetLastError() : 0;
    if (module == nullptr) {
        std::string missing;
        if (code == ERROR_MOD_NOT_FOUND) missing = MissingImport(full, 1);
        if (!missing.empty()) {
            why = "it needs " + missing +
                  ", which is neither in its folder nor in varns-roll's or the system's";
        } else if (code == ERROR_DLL_INIT_FAILED) {
            why =
                "its initialisation failed (its entry function refused the load, for instance "
                "when no thread-local storage slot was free)";
        } else if (code == ERROR_BAD_EXE_FORMAT) {
            why = "it is not a 32-bit Windows DLL";
        } else {
            why = SystemText(code, path);
        }
    }
    SetThreadErrorMode(old_mode, nullptr);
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

std::string ChoosePluginPath(const std::string& exe_path,
                             const std::function<bool(const std::string&)>& exists) {
#if defined(_WIN32)
    const std::size_t slash = exe_path.find_last_of("\\/");
    const char separator = '\\';
#else
    const std::size_t slash = exe_path.find_last_of('/');
    const char separator = '/';
#endif
    if (slash == std::string::npos) return PluginFileName();
    const std::string folder = exe_path.substr(0, slash + 1);
    const std::string beside = folder + PluginFileName();
    if (exists(beside)) return beside;
    std::string installed = folder + VARNSGEN_PLUGIN_DIR_FROM_BIN;
    for (char& c : installed) {
        if (c == '/' || c == '\\') c = separator;
    }
    if (!installed.empty() && installed.back() != separator) installed += separator;
    installed += PluginFileName();
    return exists(installed) ? installed : beside;
}

std::string DefaultPluginPath() {
    return ChoosePluginPath(ExecutablePath(),
                            [](const std::string& path) { return FileExists(path); });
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
