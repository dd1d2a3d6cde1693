// The smallest complete varnsgen host: loads the plug-in, looks a generator up by its export
// name, rolls one character, prints it and releases its notes. A file that cannot be loaded is
// named with the system loader's own reason, a missing generator by its export name.
//
//   example_host [human|predator|monster] [PLUGIN]
//
// PLUGIN defaults to the installed plug-in's path, which the build takes from the package.
#include <varnsgen/record.h>
#include <varnsgen/varnsgen.h>
#include <varnsgen/version.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

struct Export {
    const char* kind;
    const char* name;  // the generator's export name on this platform
};

constexpr Export kExports[] = {{"human", VARNSGEN_HUMAN_EXPORT},
                               {"predator", VARNSGEN_PREDATOR_EXPORT},
                               {"monster", VARNSGEN_MONSTER_EXPORT}};

#if defined(_WIN32)
using Library = HMODULE;

// The system's text for the last error, on one line.
std::string LoaderMessage(const char* /*path*/) {
    const DWORD code = GetLastError();
    char* text = nullptr;
    const DWORD size = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message =
        size != 0 && text != nullptr ? std::string(text, size) : "error " + std::to_string(code);
    if (text != nullptr) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message;
}

Library Open(const char* path) {
    // The plug-in's own DLLs (Common.dll) are found in its folder.
    return LoadLibraryExA(path, nullptr,
                          LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}
void* Find(Library library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(library, name));
}
void Close(Library library) {
    FreeLibrary(library);
}
#else
using Library = void*;

// dlerror's text, without the file name it starts with (the caller's message gives it).
std::string LoaderMessage(const char* path) {
    const char* text = dlerror();
    std::string message = text != nullptr ? text : "unknown error";
    const std::string prefix = std::string(path) + ": ";
    if (message.compare(0, prefix.size(), prefix) == 0) message.erase(0, prefix.size());
    return message;
}

Library Open(const char* path) {
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}
void* Find(Library library, const char* name) {
    return dlsym(library, name);
}
void Close(Library library) {
    dlclose(library);
}
#endif

// A text field up to its NUL, and never past the field.
void PrintField(const char* label, const char* field, std::size_t size) {
    std::size_t n = 0;
    while (n < size && field[n] != '\0')
        ++n;
    std::printf("%s%.*s\n", label, static_cast<int>(n), field);
}

}  // namespace

int main(int argc, char** argv) {
    const char* kind = argc > 1 ? argv[1] : "monster";
    const char* path = argc > 2 ? argv[2] : VARNSGEN_PLUGIN;
    const char* name = nullptr;
    for (const Export& e : kExports) {
        if (std::strcmp(e.kind, kind) == 0) name = e.name;
    }
    if (name == nullptr) {
        std::fprintf(stderr, "usage: example_host [human|predator|monster] [PLUGIN]\n");
        return 2;
    }

    // Load the plug-in; its rules library Common is found beside it.
    const Library library = Open(path);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", path, LoaderMessage(path).c_str());
        return 1;
    }
    void* symbol = Find(library, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "%s has no export %s\n", path, name);
        Close(library);
        return 1;
    }
    const auto generate =
        reinterpret_cast<GeneratorFunction>(reinterpret_cast<std::uintptr_t>(symbol));

    // The host owns the record: start it cleared, with its two inputs set.
    Record record{};
    record.bonus_input_a = 0;
    record.bonus_input_b = 0;
    // A call throws std::bad_alloc when a node cannot be allocated, and passes on whatever the
    // rules library throws; the notes made so far are released below either way.
    int status = 0;
    try {
        generate(record);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "out of memory\n");
        status = 3;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the generator failed: %s\n", e.what());
        status = 1;
    }

    std::printf("varnsgen %s, %s\n", VARNSGEN_VERSION, name);

    PrintField("Class: ", record.class_name, sizeof record.class_name);
    std::printf("Attributes:");
    for (int value : record.attributes)
        std::printf(" %d", value);
    std::printf("\nPPE %d, MDC %d, size %d\n", record.ppe, record.mdc, record.size);
    for (const SpecNode* node = record.notes; node != nullptr; node = node->next) {
        PrintField("  ", node->data.title, sizeof node->data.title);
        PrintField("    ", node->data.text, sizeof node->data.text);
    }

    // Every node is the host's to release, with the same C++ runtime's delete.
    SpecNode* node = record.notes;
    record.notes = nullptr;
    while (node != nullptr) {
        SpecNode* next = node->next;
        delete node;
        node = next;
    }

    Close(library);
    return status;
}
