// Reading the DLL names from a PE image's import table, for the Windows loader's messages
// (portable: the tests read images on every system).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/system/system.h"

namespace host {

namespace {

// Little-endian reads that fail (return false) rather than read past the image.
bool Read16(std::string_view image, std::uint64_t at, std::uint32_t& value) {
    if (at > image.size() || image.size() - at < 2) return false;
    const auto i = static_cast<std::size_t>(at);
    value = static_cast<std::uint8_t>(image[i]) |
            static_cast<std::uint32_t>(static_cast<std::uint8_t>(image[i + 1])) << 8;
    return true;
}

bool Read32(std::string_view image, std::uint64_t at, std::uint32_t& value) {
    std::uint32_t low = 0, high = 0;
    if (!Read16(image, at, low) || !Read16(image, at + 2, high)) return false;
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
        if (!FileOffset(table, name_rva, at) || at >= image.size()) break;
        const std::string_view rest = image.substr(static_cast<std::size_t>(at));
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos || end == 0 || end > 255) break;
        names.emplace_back(rest.substr(0, end));
    }
    return names;
}

}  // namespace host
