// The server's pure pieces: a query becomes a child command line of canonical values only, and
// the Windows quoting reads back as the arguments it was given (through CommandLineToArgvW on
// Windows, under wine).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/serve/query.h"
#include "host/system/process_child.h"

#if defined(_WIN32)
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>
#endif

namespace host::serve {
namespace {

const ChildSetup kSetup{"/bin/varns-roll", "/lib/libvarnsgen.so", ""};

TEST(ServeQuery, ChildGetsCanonicalValuesOnly) {
    struct Case {
        Page page;
        const char* query;
        std::vector<std::string> arguments;  // after the program
    };
    const Case cases[] = {
        {Page::roll,
         "kind=monster&class=sorc&n=007&seed=0012",
         {"monster", "--class", "Monstrous Master Sorcerer", "--seed", "12", "-n", "7", "--format",
          "html"}},
        {Page::roll,
         "class=MONSTROUS+master+SORCERER&seed=4294967295&index=3&format=csv",
         {"monster", "--class", "Monstrous Master Sorcerer", "--seed", "4294967295", "--index", "3",
          "--format", "csv"}},
        {Page::roll,
         "kind=human&seed=5&class=",
         {"human", "--seed", "5", "-n", "1", "--format", "html"}},
        {Page::stats,
         "kind=predator&seed=9",
         {"predator", "--seed", "9", "-n", "1000", "--stats", "--format", "html"}},
        {Page::stats,
         "n=1000000&seed=1",
         {"monster", "--seed", "1", "-n", "1000000", "--stats", "--format", "html"}},
    };
    for (const Case& c : cases) {
        const Checked checked = CheckQuery(c.page, c.query);
        ASSERT_EQ(checked.error, "") << c.query;
        std::vector<std::string> want{kSetup.program};
        want.insert(want.end(), c.arguments.begin(), c.arguments.end());
        want.insert(want.end(), {"--plugin", kSetup.plugin});
        EXPECT_EQ(ChildArguments(checked.request, kSetup), want) << c.query;
    }
    // With a rules file, a roll leaves out the notices the server showed at start-up.
    const ChildSetup with_rules{"/bin/varns-roll", "", "/run/copy/mine.toml"};
    const Checked checked = CheckQuery(Page::roll, "kind=human&seed=5");
    ASSERT_EQ(checked.error, "");
    EXPECT_EQ(
        ChildArguments(checked.request, with_rules),
        (std::vector<std::string>{"/bin/varns-roll", "human", "--seed", "5", "-n", "1", "--format",
                                  "html", "--rules", "/run/copy/mine.toml", "--quiet"}));
}

TEST(ServeQuery, RedirectAndLinksCarryTheCanonicalQuery) {
    Checked checked = CheckQuery(Page::roll, "class=sorc&n=02&seed=");
    ASSERT_EQ(checked.error, "");
    EXPECT_FALSE(checked.request.seed);
    checked.request.seed = 7;
    EXPECT_EQ(RequestPath(checked.request),
              "/roll?kind=monster&class=Monstrous%20Master%20Sorcerer&n=2&seed=7");
    checked.request.index = 2;
    EXPECT_EQ(RequestPath(checked.request),
              "/roll?kind=monster&class=Monstrous%20Master%20Sorcerer&index=2&seed=7");
    EXPECT_EQ(CanonicalQuery(checked.request, 8, false),
              "kind=monster&class=Monstrous%20Master%20Sorcerer&n=2&seed=8");
}

TEST(WindowsQuoting, ReadsBackAsTheArguments) {
    const std::vector<std::string> arguments{
        R"(C:\Program Files\varnsgen\varns-roll.exe)",
        "monster",
        "",
        "Monstrous Master Sorcerer",
        R"(a "quoted" & spaced class)",
        R"(trailing\)",
        R"(back\\slashes\ "and" quote\")",
        "tab\there",
        R"(\\server\share\x)",
        "plain&amp;",
    };
    EXPECT_EQ(process::QuoteWindowsArgument(R"(a "b" & c)"), R"("a \"b\" & c")");
    EXPECT_EQ(process::QuoteWindowsArgument(R"(x\)"), R"(x\)");
    EXPECT_EQ(process::QuoteWindowsArgument(R"(x y\)"), R"("x y\\")");
    EXPECT_EQ(process::QuoteWindowsArgument(""), R"("")");
#if defined(_WIN32)
    const std::string line = process::WindowsCommandLine(arguments);
    const int n = MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, wide.data(), n);
    int count = 0;
    LPWSTR* parsed = CommandLineToArgvW(wide.c_str(), &count);
    ASSERT_NE(parsed, nullptr);
    ASSERT_EQ(count, static_cast<int>(arguments.size())) << line;
    for (int i = 0; i < count; ++i) {
        const std::wstring w = parsed[i];
        EXPECT_EQ(std::string(w.begin(), w.end()), arguments[static_cast<std::size_t>(i)])
            << "argument " << i << " of " << line;
    }
    LocalFree(parsed);
#endif
}

}  // namespace
}  // namespace host::serve
