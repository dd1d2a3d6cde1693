/*
 * On Windows this code converts arguments and paths between UTF-16 and UTF-8 and switches the
 * console; elsewhere it passes bytes through. Separately, PeImports walks a PE image in memory
 * from header to section table to import table. Its reads are bounds-checked, and FileOffset turns
 * the image's load addresses into file positions. The one state kept for the process is the old
 * console code page, which an exit handler puts back.
 */
#include "host/platform.h"

#if defined(_WIN32)
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#endif

#include <cstdlib>

namespace host {

#if defined(_WIN32)

// The first call only measures, the second fills. The length is passed in, so no terminator is
// counted: the two bytes of "é" give n = 1. Empty input returns early because the system call
// fails on length 0.
std::wstring Widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
    return wide;
}

std::string Narrow(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

#endif

namespace {

// Run this only once `text` is complete: a growing vector moves its strings, and short ones keep
// their characters inside the object, so earlier pointers would dangle. Moving an Arguments keeps
// them valid; a copy would still point into the original.
void Point(Arguments& arguments) {
    arguments.pointers.clear();
    for (const std::string& arg : arguments.text)
        arguments.pointers.push_back(arg.c_str());
    arguments.pointers.push_back(nullptr);
}

#if defined(_WIN32)
UINT g_previous_output_cp = 0;

void RestoreConsole() {
    if (g_previous_output_cp != 0) SetConsoleOutputCP(g_previous_output_cp);
}
#endif

}  // namespace

Arguments Utf8Arguments(int argc, char** argv) {
    Arguments arguments;
#if defined(_WIN32)
    int n = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (wide != nullptr) {
        for (int i = 0; i < n; ++i)
            arguments.text.push_back(Narrow(wide[i]));
        LocalFree(wide);
        Point(arguments);
        return arguments;
    }
#endif
    for (int i = 0; i < argc; ++i)
        arguments.text.emplace_back(argv[i]);
    Point(arguments);
    return arguments;
}

void UseUtf8Console() {
#if defined(_WIN32)
    const UINT previous = GetConsoleOutputCP();
    // The old page is saved only after the switch has worked, so a stored 0 means there is nothing
    // to put back.
    if (previous != 0 && previous != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        g_previous_output_cp = previous;
        std::atexit(RestoreConsole);
    }
#endif
}

#if defined(_WIN32)
bool FileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
#endif

bool FileExists(const std::string& path) {
#if defined(_WIN32)
    return FileExists(Widen(path));
#else
    struct stat info {};
    // stat follows links, so a dangling link gives false; a device or a FIFO gives true.
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
#endif
}

std::string ExecutablePath() {
#if defined(_WIN32)
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return "";
        // A path that was cut returns the full buffer size, so only a smaller n is complete. The
        // buffer doubles from 260 to 520 and so on up to 33280, then the loop gives up.
        if (n < buffer.size()) return Narrow(std::wstring_view(buffer.data(), n));
        if (buffer.size() >= 32768) return "";  // the longest path Windows has
        buffer.resize(buffer.size() * 2);
    }
#else
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts silently and adds no terminator, so a full buffer counts as cut.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return "";
    return std::string(buffer, static_cast<std::size_t>(n));
#endif
}

namespace {

// Little-endian reads that fail (return false) rather than read past the image.
bool Read16(std::string_view image, std::uint64_t at, std::uint32_t& value) {
    // Written as a subtraction because `at + 2` could wrap. In a 10-byte image, 8 passes and 9
    // fails with one byte left.
    if (at > image.size() || image.size() - at < 2) return false;
    const auto i = static_cast<std::size_t>(at);
    // The cast to an unsigned byte comes first: where char is signed, 0x86 would otherwise spread
    // ones into the upper bits.
    value = static_cast<std::uint8_t>(image[i]) |
            static_cast<std::uint32_t>(static_cast<std::uint8_t>(image[i + 1])) << 8;
    return true;
}

bool Read32(std::string_view image, std::uint64_t at, std::uint32_t& value) {
    std::uint32_t low = 0, high = 0;
    if (!Read16(image, at, low) || !Read16(image, at + 2, high)) return false;
    // The bytes 50 45 00 00 give low 0x4550 and high 0, hence 0x4550, the signature PeImports
    // compares with.
    value = low | high << 16;
    return true;
}

struct Section {
    std::uint32_t address, size, raw_offset, raw_size;
};

// The file offset of a relative virtual address, if a section holds it in the file.
bool FileOffset(const std::vector<Section>& sections, std::uint32_t rva, std::uint64_t& offset) {
    for (const Section& s : sections) {
        const std::uint32_t span = s.size > s.raw_size ? s.size : s.raw_size;
        // The first test keeps the unsigned subtraction from wrapping. Beyond raw_size a section
        // has memory but no bytes in the file, so such an address is refused. With address 0x2000
        // and raw_offset 0x600, rva 0x2010 gives offset 0x610.
        if (rva >= s.address && rva - s.address < span && rva - s.address < s.raw_size) {
            offset = std::uint64_t{s.raw_offset} + (rva - s.address);
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> PeImports(std::string_view image) {
    std::vector<std::string> names;
    std::uint32_t pe = 0, signature = 0, sections = 0, optional_size = 0, magic = 0;
    if (image.size() < 64 || image[0] != 'M' || image[1] != 'Z') return names;
    if (!Read32(image, 0x3c, pe) || !Read32(image, pe, signature) || signature != 0x4550) {
        return names;  // "PE\0\0"
    }
    // Offsets are 64-bit from here, so a huge `pe` leads to a refused read instead of wrapping
    // back into the image.
    const std::uint64_t coff = std::uint64_t{pe} + 4;
    const std::uint64_t optional = coff + 20;
    if (!Read16(image, coff + 2, sections) || !Read16(image, coff + 16, optional_size) ||
        !Read16(image, optional, magic)) {
        return names;
    }
    // The data directories start at 96 (PE32) or 112 (PE32+); the import directory is the second.
    const std::uint64_t directories = optional + (magic == 0x20b ? 112 : 96);
    const std::uint64_t count_at = directories - 4;
    std::uint32_t directory_count = 0, import_rva = 0;
    // Directory entries are 8 bytes, so the second one spans 8 to 16 and must lie inside the
    // optional header's stated size. An address of 0 means no imports.
    if ((magic != 0x10b && magic != 0x20b) || !Read32(image, count_at, directory_count) ||
        directory_count < 2 || directories + 16 > optional + optional_size ||
        !Read32(image, directories + 8, import_rva) || import_rva == 0) {
        return names;
    }
    std::vector<Section> table;
    for (std::uint32_t i = 0; i < sections; ++i) {
        const std::uint64_t at = optional + optional_size + std::uint64_t{i} * 40;
        Section s{};
        if (!Read32(image, at + 8, s.size) || !Read32(image, at + 12, s.address) ||
            !Read32(image, at + 16, s.raw_size) || !Read32(image, at + 20, s.raw_offset)) {
            return names;
        }
        table.push_back(s);
    }
    std::uint64_t descriptor = 0;
    if (!FileOffset(table, import_rva, descriptor)) return names;
    constexpr int kMostImports = 4096;
    for (int i = 0; i < kMostImports; ++i, descriptor += 20) {
        std::uint32_t name_rva = 0;
        if (!Read32(image, descriptor + 12, name_rva)) break;
        if (name_rva == 0) break;  // the table ends with an empty descriptor
        std::uint64_t at = 0;
        // FileOffset trusts the section header's numbers, so its result can lie past the image;
        // substr would throw there.
        if (!FileOffset(table, name_rva, at) || at >= image.size()) break;
        const std::string_view rest = image.substr(static_cast<std::size_t>(at));
        const std::size_t end = rest.find('\0');
        // A name needs its terminator inside the image and 1 to 255 characters. Leaving the loop
        // keeps the names already found.
        if (end == std::string_view::npos || end == 0 || end > 255) break;
        names.emplace_back(rest.substr(0, end));
    }
    return names;
}

}  // namespace host
