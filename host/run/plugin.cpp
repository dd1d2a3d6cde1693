/*
 * Finds the plug-in file near the executable, loads it and resolves its three generators by export
 * name. The path choice takes its file test as a parameter, and DefaultPluginPath supplies the
 * real one. A Plugin is filled only when all three symbols are found.
 */
#include "host/run/plugin.h"

#include <varnsgen/varnsgen.h>

#include <cstdint>
#include <string>

#include "host/system/system.h"

// The install layout's plug-in folder, relative to the folder that holds varns-roll.
#ifndef VARNSGEN_PLUGIN_DIR_FROM_BIN
#define VARNSGEN_PLUGIN_DIR_FROM_BIN "../lib/varnsgen"
#endif

namespace host {
namespace {

GeneratorFunction Generator(void* symbol) {
    // The cast goes through an integer because C++ need not support a direct cast from an object
    // pointer to a function pointer. LoadPlugin relies on null staying null.
    return reinterpret_cast<GeneratorFunction>(reinterpret_cast<std::uintptr_t>(symbol));
}

}  // namespace

ExportNames PlatformExports() {
    return {VARNSGEN_HUMAN_EXPORT, VARNSGEN_PREDATOR_EXPORT, VARNSGEN_MONSTER_EXPORT};
}

std::string ChoosePluginPath(const std::string& exe_path,
                             const std::function<bool(const std::string&)>& exists) {
    const std::size_t slash = exe_path.find_last_of(kWindows ? "\\/" : "/");
    const char separator = kWindows ? '\\' : '/';
    if (slash == std::string::npos) return kPluginFile;
    const std::string folder = exe_path.substr(0, slash + 1);
    const std::string beside = folder + kPluginFile;
    if (exists(beside)) return beside;
    // With the default folder, /opt/v/bin/varns-roll gives /opt/v/bin/../lib/varnsgen/ followed by
    // the file name.
    std::string installed = folder + VARNSGEN_PLUGIN_DIR_FROM_BIN;
    for (char& c : installed) {
        if (c == '/' || c == '\\') c = separator;
    }
    if (!installed.empty() && installed.back() != separator) installed += separator;
    installed += kPluginFile;
    // With neither file there, the path beside the executable is returned, so the load error names
    // that one.
    return exists(installed) ? installed : beside;
}

std::string DefaultPluginPath() {
    return ChoosePluginPath(ExecutablePath(),
                            [](const std::string& path) { return FileExists(path); });
}

bool LoadPlugin(const std::string& path, Plugin& plugin, std::string& error) {
    std::string why;
    void* handle = OpenLibrary(path, why);
    if (handle == nullptr) {
        error = "cannot load the plug-in " + path + ": " + why;
        return false;
    }
    const ExportNames names = PlatformExports();
    const char* wanted[] = {names.human, names.predator, names.monster};
    // Symbols are gathered here first, so a missing export leaves the caller's Plugin as it was.
    GeneratorFunction found[3] = {};
    for (int i = 0; i < 3; ++i) {
        found[i] = Generator(LibrarySymbol(handle, wanted[i]));
        if (found[i] == nullptr) {
            error = "the plug-in " + path + " has no export " + wanted[i];
            CloseLibrary(handle);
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
    if (plugin.handle != nullptr) CloseLibrary(plugin.handle);
    // Clearing the handle makes a second call do nothing.
    plugin = Plugin{};
}

}  // namespace host
