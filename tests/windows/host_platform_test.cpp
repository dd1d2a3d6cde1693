// varns-roll's platform pieces on Windows: the import tables of the built DLLs as the loader's
// messages read them, UTF-8 and UTF-16 both ways, and the default plug-in path's separators.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/run/plugin.h"
#include "host/system/system.h"

namespace {

std::string Beside(const std::string& name) {
    const std::string exe = host::ExecutablePath();
    return exe.substr(0, exe.find_last_of("\\/") + 1) + name;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(host::Widen(path).c_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> Lower(std::vector<std::string> names) {
    for (std::string& name : names)
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(HostPlatform, ReadsTheImportTablesOfTheBuiltDlls) {
    const std::string plugin = ReadFile(Beside("varnsgen.dll"));
    const std::string common = ReadFile(Beside("Common.dll"));
    ASSERT_FALSE(plugin.empty());
    ASSERT_FALSE(common.empty());
    const std::vector<std::string> plugin_imports = Lower(host::PeImports(plugin));
    const std::vector<std::string> common_imports = Lower(host::PeImports(common));
    for (const char* name : {"common.dll", "libstdc++-6.dll", "libgcc_s_dw2-1.dll", "kernel32.dll"})
        EXPECT_TRUE(Has(plugin_imports, name))
            << name << " in " << testing::PrintToString(plugin_imports);
    EXPECT_TRUE(Has(common_imports, "kernel32.dll")) << testing::PrintToString(common_imports);
    EXPECT_FALSE(Has(common_imports, "common.dll"));

    // Cut short anywhere, the real image gives a prefix of its names and never reads beyond.
    const std::vector<std::string> whole = host::PeImports(plugin);
    for (std::size_t size = 0; size < plugin.size(); size += 509) {
        const std::vector<std::string> got =
            host::PeImports(std::string_view(plugin).substr(0, size));
        ASSERT_LE(got.size(), whole.size()) << size;
        EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin())) << size;
    }
}

TEST(HostPlatform, Utf8AndUtf16BothWays) {
    const std::string japanese = "\xe6\x97\xa5\xe6\x9c\xac/varnsgen.dll";  // 日本
    const std::wstring wide = host::Widen(japanese);
    EXPECT_EQ(wide, L"\u65e5\u672c/varnsgen.dll");
    EXPECT_EQ(host::Narrow(wide), japanese);
    EXPECT_EQ(host::Narrow(host::Widen("\xff")), "\xef\xbf\xbd");  // invalid: U+FFFD
    EXPECT_EQ(host::Widen(""), L"");
}

TEST(HostPlatform, InstallFolderWithTheSystemsSeparators) {
    const std::string folder = "C:\\Program Files\\varnsgen\\bin\\";
    const std::string exe = folder + "varns-roll.exe";
    const std::string beside = folder + "varnsgen.dll";
    // Nothing beside varns-roll: the plug-in folder of the install, in Windows spelling.
    const std::string installed =
        host::ChoosePluginPath(exe, [&](const std::string& p) { return p != beside; });
    EXPECT_NE(installed, beside);
    EXPECT_EQ(installed.rfind(folder, 0), 0u) << installed;
    EXPECT_EQ(installed.find('/'), std::string::npos) << installed;
    EXPECT_EQ(installed.substr(installed.size() - 13), "\\varnsgen.dll") << installed;
    EXPECT_EQ(host::ChoosePluginPath(exe, [](const std::string&) { return true; }), beside);
    // The real program: its folder holds the plug-in (the suite puts a copy beside it).
    EXPECT_EQ(host::DefaultPluginPath(), Beside("varnsgen.dll"));
}

}  // namespace
