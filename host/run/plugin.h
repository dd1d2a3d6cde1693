// Loading the plug-in at run time, as the real host does, and finding its three generators by
// their export names.
//
// The loaded library stays loaded for the life of the Plugin; nodes that its generators
// allocated are released by the host with `delete` (host/run/character.h), before or after unload.
// A Plugin may be used from any thread; the generators themselves say what threads may do.
#pragma once

#include <varnsgen/varnsgen.h>

#include <functional>
#include <string>

namespace host {

// Export names of the three generators on this platform.
struct ExportNames {
    const char* human;
    const char* predator;
    const char* monster;
};
ExportNames PlatformExports();

// Where the plug-in is looked for by default, given the executable's full path: beside it (the
// build tree, the Windows folder), then the install layout's plug-in folder relative to it,
// `<exe dir>/VARNSGEN_PLUGIN_DIR_FROM_BIN/` ("../lib/varnsgen" unless the build sets it). The
// first candidate that `exists` says is there; the one beside the executable if none is. Just
// the file name when `exe_path` has no folder. Any thread.
std::string ChoosePluginPath(const std::string& exe_path,
                             const std::function<bool(const std::string&)>& exists);

// ChoosePluginPath for the running executable and the file system.
std::string DefaultPluginPath();

struct Plugin {
    void* handle = nullptr;
    GeneratorFunction human = nullptr;
    GeneratorFunction predator = nullptr;
    GeneratorFunction monster = nullptr;
};

// Loads the library at `path` (UTF-8; a bare name is a file in the working directory) and finds
// all three generators. On Windows the DLLs it needs come from its own folder, varns-roll's or
// the system's, never the working directory. On failure returns false, leaves nothing loaded and
// puts one line into `error` that names the path and why: the missing export, or on Windows the DLL
// it needs that is missing, or that its initialisation failed.
bool LoadPlugin(const std::string& path, Plugin& plugin, std::string& error);

// Unloads the library; the Plugin is empty afterwards.
void UnloadPlugin(Plugin& plugin);

}  // namespace host
