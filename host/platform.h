// What varns-roll needs from the operating system beyond the C++ library: its arguments and
// paths as UTF-8 on Windows too, a UTF-8 console, and reading a Windows DLL's import table.
//
// On Windows the program works in UTF-8 throughout: arguments come from the wide command line,
// and paths go back to the system as UTF-16 (Widen), so a path outside the ANSI code page
// reaches the file system intact. Elsewhere arguments and paths are bytes, passed on as they
// are. Call these from the main thread at start-up unless a function says otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The program's arguments in UTF-8. Windows: from GetCommandLineW, whatever `argv` holds;
// elsewhere a copy of `argv`. `values()` stays valid while the Arguments does.
struct Arguments {
    std::vector<std::string> text;
    std::vector<const char*> pointers;  // into `text`, then a null pointer

    int count() const { return static_cast<int>(text.size()); }
    const char* const* values() const { return pointers.data(); }
};
Arguments Utf8Arguments(int argc, char** argv);

// Windows: sets the console's output code page to UTF-8 for the rest of the run and puts the
// previous one back at exit. Elsewhere nothing.
void UseUtf8Console();

// True if `path` names an existing file (not a folder). Any thread.
bool FileExists(const std::string& path);

// The running executable's full path in UTF-8, or "" if the system does not say. Any thread.
std::string ExecutablePath();

#if defined(_WIN32)
// UTF-8 to UTF-16 and back; invalid input becomes U+FFFD. Any thread.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// FileExists for a path that is already UTF-16.
bool FileExists(const std::wstring& path);
#endif

// The DLL names in the import directory of a PE image given as its file's bytes (32- or 64-bit),
// in table order. Empty when the bytes are not a PE image or have no imports; a damaged table
// gives the names read up to the damage. Reads only within `image`. Any thread.
std::vector<std::string> PeImports(std::string_view image);

}  // namespace host
