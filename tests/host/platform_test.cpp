// Where varns-roll looks for the plug-in by default, and reading a DLL's import table from a
// small PE image built here (the Windows suite reads the real DLLs).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "host/run/plugin.h"
#include "host/system/system.h"

namespace {

TEST(HostPluginPath, BesideTheProgramFirstThenTheInstallFolder) {
    const std::string beside = "/opt/v/bin/libvarnsgen.so";
    const std::string installed = "/opt/v/bin/../lib/varnsgen/libvarnsgen.so";
    struct Case {
        std::string exe;
        std::set<std::string> present;
        std::string expected;
    };
    const Case cases[] = {
        {"/opt/v/bin/varns-roll", {beside, installed}, beside},
        {"/opt/v/bin/varns-roll", {installed}, installed},
        {"/opt/v/bin/varns-roll", {}, beside},  // neither: the error names the first place
        {"varns-roll", {}, "libvarnsgen.so"},   // no folder known
        {"/varns-roll", {"/../lib/varnsgen/libvarnsgen.so"}, "/../lib/varnsgen/libvarnsgen.so"},
    };
    for (const Case& c : cases) {
        const std::string chosen = host::ChoosePluginPath(
            c.exe, [&](const std::string& path) { return c.present.count(path) > 0; });
        EXPECT_EQ(chosen, c.expected) << c.exe;
    }
}

// The running program's own folder is where the build tree keeps the plug-in.
TEST(HostPluginPath, DefaultIsBesideTheRunningProgram) {
    const std::string exe = host::ExecutablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(host::FileExists(exe));
    EXPECT_FALSE(host::FileExists(exe.substr(0, exe.rfind('/'))));  // a folder is no file
    EXPECT_EQ(host::DefaultPluginPath(), exe.substr(0, exe.rfind('/') + 1) + "libvarnsgen.so");
}

void Put(std::string& image, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        image[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// A PE image with one section at RVA 0x1000 (file offset 0x400) holding the import directory
// and the DLL names.
std::string PeImage(bool pe32plus, const std::vector<std::string>& dlls) {
    std::string image(0x600, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    Put(image, 0x3c, 0x80, 4);
    image.replace(0x80, 4, std::string("PE\0\0", 4));
    const std::size_t coff = 0x84, optional = coff + 20;
    const std::uint32_t optional_size = pe32plus ? 240 : 224;
    Put(image, coff + 2, 1, 2);  // one section
    Put(image, coff + 16, optional_size, 2);
    Put(image, optional, pe32plus ? 0x20b : 0x10b, 2);
    const std::size_t directories = optional + (pe32plus ? 112 : 96);
    Put(image, directories - 4, 16, 4);
    Put(image, directories + 8, 0x1000, 4);  // the import directory
    const std::size_t section = optional + optional_size;
    Put(image, section + 8, 0x1000, 4);   // virtual size
    Put(image, section + 12, 0x1000, 4);  // virtual address
    Put(image, section + 16, 0x200, 4);   // size in the file
    Put(image, section + 20, 0x400, 4);   // offset in the file
    std::uint32_t name_rva = 0x1000 + static_cast<std::uint32_t>(dlls.size() + 1) * 20;
    for (std::size_t i = 0; i < dlls.size(); ++i) {
        Put(image, 0x400 + i * 20 + 12, name_rva, 4);
        image.replace(name_rva - 0x1000 + 0x400, dlls[i].size(), dlls[i]);
        name_rva += static_cast<std::uint32_t>(dlls[i].size() + 1);
    }
    return image;
}

TEST(HostPeImports, ReadsTheImportedDllsWithinTheImage) {
    const std::vector<std::string> dlls = {"Common.dll", "libstdc++-6.dll", "KERNEL32.dll"};
    for (bool pe32plus : {false, true}) {
        EXPECT_EQ(host::PeImports(PeImage(pe32plus, dlls)), dlls) << pe32plus;
    }
    EXPECT_TRUE(host::PeImports(PeImage(false, {})).empty());
    EXPECT_TRUE(host::PeImports("").empty());
    EXPECT_TRUE(host::PeImports(std::string(4096, 'M')).empty());

    // Cut short anywhere, it reads what lies within and no more: a prefix of the names.
    const std::string whole = PeImage(false, dlls);
    for (std::size_t size = 0; size <= whole.size(); ++size) {
        const std::vector<std::string> got = host::PeImports(whole.substr(0, size));
        ASSERT_LE(got.size(), dlls.size()) << size;
        EXPECT_TRUE(std::equal(got.begin(), got.end(), dlls.begin())) << size;
    }

    // Damaged tables: offsets past the end, a huge section count.
    std::string far = whole;
    Put(far, 0x3c, 0xfffffff0u, 4);
    EXPECT_TRUE(host::PeImports(far).empty());
    EXPECT_TRUE(host::PeImports(PeImage(false, {std::string(300, 'x')})).empty());  // too long
    std::string sections = whole;
    Put(sections, 0x84 + 2, 0xffff, 2);
    EXPECT_TRUE(host::PeImports(sections).empty());
    std::string name_past_end = whole;
    Put(name_past_end, 0x400 + 12, 0x7fffffff, 4);
    EXPECT_TRUE(host::PeImports(name_past_end).empty());
}

}  // namespace

// The whole-buffer calls: a write of every byte, a read of exactly so many, and the end of the
// input told apart from an error.
TEST(HostWholeBuffers, WriteAllThenReadExactlyThenTheEnd) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const int fd = fileno(file);
    const std::string text(300000, 'x');
    ASSERT_TRUE(host::WriteFully(fd, text));
    ASSERT_EQ(std::fseek(file, 0, SEEK_SET), 0);
    std::string back(text.size(), '\0');
    EXPECT_TRUE(host::ReadFully(fd, back.data(), back.size()));
    EXPECT_EQ(back, text);
    char more[2];
    errno = EBADF;
    EXPECT_FALSE(host::ReadFully(fd, more, sizeof more));
    EXPECT_EQ(errno, 0) << "the end of the input is no error";
    std::fclose(file);
    errno = 0;
    EXPECT_FALSE(host::WriteFully(fd, text));  // closed
    EXPECT_EQ(errno, EBADF);
}

// A variable set again and again (a serve worker's seed for each run) reads back its last value
// each time, keeps one copy of it (the value stays where it was), and takes a value that
// something else set meanwhile, or one too long for its buffer.
TEST(HostEnvironment, SetAgainReadsBackTheLastValue) {
    constexpr const char* kName = "VARNSGEN_TEST_AGAIN";
    host::SetEnvironment(kName, "1");
    const char* first = std::getenv(kName);
    for (int i = 0; i < 1000; ++i) {
        const std::string value = std::to_string(4294967295u - static_cast<unsigned>(i));
        host::SetEnvironment(kName, value);
        ASSERT_EQ(host::GetEnvironment(kName), value);
    }
#if !defined(_WIN32)
    EXPECT_EQ(std::getenv(kName), first);
    ::setenv(kName, "other", 1);
    host::SetEnvironment(kName, "7");
    EXPECT_EQ(host::GetEnvironment(kName), "7");
#else
    (void)first;
#endif
    const std::string long_value(100, 'x');
    host::SetEnvironment(kName, long_value);
    EXPECT_EQ(host::GetEnvironment(kName), long_value);
    host::SetEnvironment(kName, "8");
    EXPECT_EQ(host::GetEnvironment(kName), "8");
}
