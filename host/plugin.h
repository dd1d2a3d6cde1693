// Loading the plug-in at run time, as the real host does, and finding its three generators by
// their export names.
//
// The loaded library stays loaded for the life of the Plugin; nodes that its generators
// allocated are released by the host with `delete` (host/character.h), before or after unload.
// A Plugin may be used from any thread; the generators themselves say what threads may do.
#pragma once

#include <varnsgen/varnsgen.h>

#include <string>

namespace host {

// Export names of the three generators on this platform.
struct ExportNames {
    const char* human;
    const char* predator;
    const char* monster;
};
ExportNames PlatformExports();

// The plug-in's file name on this platform: "libvarnsgen.so" or "varnsgen.dll".
const char* PluginFileName();

// The plug-in beside the running executable.
std::string DefaultPluginPath();

struct Plugin {
    void* handle = nullptr;
    GeneratorFunction human = nullptr;
    GeneratorFunction predator = nullptr;
    GeneratorFunction monster = nullptr;
};

// Loads the library at `path` and finds all three generators. On failure returns false, leaves
// nothing loaded and puts one line into `error` that names the path or the missing export.
bool LoadPlugin(const std::string& path, Plugin& plugin, std::string& error);

// Unloads the library; the Plugin is empty afterwards.
void UnloadPlugin(Plugin& plugin);

}  // namespace host
