// The smallest complete varnsgen host: loads the plug-in, looks a generator up by its export
// name, rolls one character, prints it and releases its notes.
//
//   example_host [human|predator|monster] [PLUGIN]
//
// PLUGIN defaults to the installed plug-in's path, which the build takes from the package.
#include <varnsgen/record.h>
#include <varnsgen/varnsgen.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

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

#if defined(_WIN32)
constexpr Export kExports[] = {{"human", "@MakeHumanRCC$qr6Record"},
                               {"predator", "@MakePredator$qr6Record"},
                               {"monster", "@MakeIntelligentMonster$qr6Record"}};
#else
constexpr Export kExports[] = {{"human", "_Z12MakeHumanRCCR6Record"},
                               {"predator", "_Z12MakePredatorR6Record"},
                               {"monster", "_Z22MakeIntelligentMonsterR6Record"}};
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
#if defined(_WIN32)
    HMODULE library = LoadLibraryExA(
        path, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    void* symbol =
        library != nullptr ? reinterpret_cast<void*>(GetProcAddress(library, name)) : nullptr;
#else
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    void* symbol = library != nullptr ? dlsym(library, name) : nullptr;
#endif
    if (library == nullptr || symbol == nullptr) {
        std::fprintf(stderr, "cannot load %s from %s\n", name, path);
        return 1;
    }
    const auto generate =
        reinterpret_cast<GeneratorFunction>(reinterpret_cast<std::uintptr_t>(symbol));

    // The host owns the record: start it cleared, with its two inputs set.
    Record record{};
    record.bonus_input_a = 0;
    record.bonus_input_b = 0;
    int status = 0;
    try {
        generate(record);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "out of memory\n");  // the notes made so far are still released
        status = 3;
    }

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

#if defined(_WIN32)
    FreeLibrary(library);
#else
    dlclose(library);
#endif
    return status;
}
