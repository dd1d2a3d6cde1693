// The server's pure pieces: a query becomes the plan that the command line of its canonical
// values gives, the workers' requests carry it whole and take nothing else, and the Windows
// quoting reads back as the arguments it was given (through CommandLineToArgvW on Windows,
// under wine).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/cli/cli.h"
#include "host/serve/page_file.h"
#include "host/serve/pages.h"
#include "host/serve/query.h"
#include "host/serve/roll_request.h"
#include "host/serve/routes.h"
#include "host/serve/worker.h"
#include "host/system/process_child.h"
#include "host/view/text.h"

#if defined(_WIN32)
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>
#endif

namespace host::serve {
namespace {

// Used by nearly all the tests here: its plugin must turn up in a plan as --plugin, and its empty
// rules path must add neither --rules nor --quiet. The tests compare these paths as text.
const ChildSetup kSetup{"/bin/varns-roll", "/lib/libvarnsgen.so", ""};

// The route is dereferenced without a test, so `path` must be one that FindRoute knows; an unknown
// path has to go through PlanRequest, which answers it with 404.
Checked Check(std::string_view path, std::string_view query) {
    return CheckQuery(*FindRoute(path), query);
}

// `query` is written loosely on purpose, while `arguments` spells out the canonical values, so a
// case also shows what was folded, filled in or dropped on the way.
struct PlanCase {
    const char* path;
    const char* query;
    std::vector<std::string> arguments;  // the same run's command line, before --plugin
};

// In the first case sorc grows to the full class name, 007 becomes 7 and 0012 becomes 12. With no
// format asked for, the plan is an HTML page and --serve-page holds the canonical address; a
// download has no such option. Missing counts are filled in too: 1 for a roll, 1000 for
// statistics. The order matters: the request tests patch bytes of the first case and pick the
// table's page by its index.
const PlanCase kPlanCases[] = {
    {"/roll",
     "kind=monster&class=sorc&n=007&seed=0012",
     {"monster", "--class", "Monstrous Master Sorcerer", "--seed", "12", "-n", "7", "--format",
      "html", "--serve-page",
      "/roll?kind=monster&class=Monstrous%20Master%20Sorcerer&n=7&seed=12"}},
    {"/roll",
     "class=MONSTROUS+master+SORCERER&seed=4294967295&index=3&format=csv",
     {"monster", "--class", "Monstrous Master Sorcerer", "--seed", "4294967295", "--index", "3",
      "--format", "csv"}},
    // The form's kind choice names a class as a monster choice.
    {"/roll",
     "kind=Monstrous+Master+Sorcerer&n=2&seed=5&format=json",
     {"monster", "--class", "Monstrous Master Sorcerer", "--seed", "5", "-n", "2", "--format",
      "json"}},
    {"/stats",
     "kind=predator&seed=9",
     {"predator", "--seed", "9", "-n", "1000", "--stats", "--format", "html", "--serve-page",
      "/stats?kind=predator&n=1000&seed=9"}},
    // A set: the kept ones first, then the new ones; only kept ones: pick.
    {"/roll",
     "kind=human&n=2&seed=3&keep=monster:7:3+human:11:1:5:-2&rules=0123456789ab&format="
     "markdown",
     {"human", "--seed", "3", "-n", "2", "--keep", "monster:7:3 human:11:1:5:-2", "--format",
      "markdown"}},
    // Cards of a size on a paper: the page's, not a download's.
    {"/roll",
     "kind=human&n=4&seed=3&card=poker&paper=letter",
     {"human", "--seed", "3", "-n", "4", "--format", "html", "--card", "poker", "--paper", "letter",
      "--serve-page", "/roll?kind=human&n=4&seed=3&card=poker&paper=letter"}},
    {"/roll",
     "kind=human&seed=3&card=index3x5&format=csv",
     {"human", "--seed", "3", "-n", "1", "--format", "csv"}},
    {"/roll",
     "n=0&seed=3&keep=predator:007:2+monster:1:1:0:0",
     {"pick", "predator:7:2", "monster:1:1", "--format", "html", "--serve-page",
      "/roll?kind=monster&n=0&seed=3&keep=predator:7:2+monster:1:1"}},
    // One table: its page shows the sheet's lines, its downloads are the command's output.
    {"/table", "name=human_manner&seed=5", {"table", "human_manner", "--seed", "5", "-n", "1"}},
    {"/table",
     "name=weakness&n=0003&seed=9&format=csv",
     {"table", "weakness", "-n", "3", "--seed", "9", "--format", "csv"}},
};

// Counted from 0, so a case put in before the table's page moves this too; TakeNothingElse checks
// the table's name before relying on it.
constexpr std::size_t kTableCase = 8;  // of kPlanCases: the table's page

// What ParseRun makes of `arguments`, which must be a run.
RunPlan CommandPlan(const std::vector<std::string>& arguments) {
    const ParseResult parsed = ParseRun(arguments, "");
    // An ASSERT cannot stand in a function that returns a value, so a command line that fails to
    // parse is reported here and its plan is still handed to the comparison.
    EXPECT_EQ(parsed.action, ParseResult::run) << parsed.text;
    return parsed.plan;
}

// Both sides end as a RunPlan, one from the checked query and one from ParseRun on the written
// command line, so the comparison covers the plan's fields at once and not the text of some
// arguments.
TEST(ServeQuery, ARollIsPlannedAsItsCommandLine) {
    for (const PlanCase& c : kPlanCases) {
        const Checked checked = Check(c.path, c.query);
        ASSERT_EQ(checked.error, "") << c.query;
        std::vector<std::string> arguments = c.arguments;
        // The plugin goes on last because the cases leave it out; it comes from the same setup
        // that RollPlan is given, so the two sides agree.
        arguments.insert(arguments.end(), {"--plugin", kSetup.plugin});
        EXPECT_EQ(RollPlan(checked.request, kSetup), CommandPlan(arguments)) << c.query;
    }
    // With a rules file, a roll leaves out the notices the server showed at start-up.
    const ChildSetup with_rules{"/bin/varns-roll", "", "/run/copy/mine.toml"};
    // The query has no n, so the expected command line below says -n 1. The setup's empty plugin
    // adds no --plugin.
    const Checked checked = Check("/roll", "kind=human&seed=5&format=json");
    ASSERT_EQ(checked.error, "");
    EXPECT_EQ(RollPlan(checked.request, with_rules),
              CommandPlan({"human", "--seed", "5", "-n", "1", "--format", "json", "--rules",
                           "/run/copy/mine.toml", "--quiet"}));
}

TEST(ServeQuery, ErrorsNameTheirField) {
    // An empty `field` means that the error belongs to no single form field, as for a bad keep,
    // rules or format value.
    struct Case {
        const char* path;
        const char* query;
        const char* field;
        const char* message;  // a part of it
    };
    // The kept ones count towards the limit of 100: with two kept, n may be 0 to 98, so 99 fails,
    // while with none kept n must be at least 1. Duplicates are found after the numbers are read,
    // so monster:01:1 repeats monster:1:1. A wrong paper is reported at the card field. A route
    // refuses parameters that belong to another, such as card for /stats.
    const Case cases[] = {
        {"/roll", "kind=dragon", "kind", "unknown kind 'dragon'"},
        {"/roll", "kind=human&class=sorc", "kind", "class chooses a monster class, not a human"},
        {"/roll", "kind=Monstrous+Master+Sorcerer&class=sorc", "kind", "drop class"},
        {"/roll", "n=101", "n", "n 101: not within 1 to 100"},
        {"/roll", "n=0", "n", "n 0: not within 1 to 100"},
        {"/roll", "n=99&keep=monster:1:1+monster:1:2", "n", "n 99: not within 0 to 98"},
        {"/stats", "n=1000001&class=sorc", "n", "not within 1 to 1000000"},
        {"/roll", "seed=x", "seed", "seed x: not a decimal number"},
        {"/roll", "keep=monster:1", "", "names no character"},
        {"/roll", "keep=dragon:1:1", "", "unknown kind 'dragon'"},
        {"/roll", "keep=monster:1:0", "", "index 0: not within 1"},
        {"/roll", "keep=monster:1:1+human:1:1+monster:01:1", "", "monster:1:1 is kept twice"},
        {"/roll", "rules=XYZ", "", "not a rules digest"},
        {"/roll", "card=tarot", "card", "unknown card size 'tarot': choose flow, poker"},
        {"/roll", "paper=a5", "card", "unknown paper 'a5': choose a4 or letter"},
        {"/stats", "card=poker", "", "unknown parameter 'card'"},
        {"/stats", "keep=monster:1:1", "", "unknown parameter 'keep'"},
        {"/", "n=2&n=3", "", "given more than once"},
        {"/table", "n=2", "name", "name the table to roll"},
        {"/table", "name=We%3Cak", "name", "'We<ak' is no table's name"},
        {"/table", "name=weakness&n=10001", "n", "not within 1 to 10000"},
        {"/table", "name=weakness&format=html", "", "unknown format 'html'"},
        {"/table", "name=weakness&kind=human", "", "unknown parameter 'kind'"},
    };
    for (const Case& c : cases) {
        const Checked checked = Check(c.path, c.query);
        EXPECT_EQ(checked.field, c.field) << c.query;
        // A part of the message is enough, so the rest of its wording may change; the whole error
        // is printed when the part is not found.
        EXPECT_NE(checked.error.find(c.message), std::string::npos)
            << c.query << ": " << checked.error;
    }
}

TEST(ServeQuery, RedirectAndLinksCarryTheCanonicalQuery) {
    Checked checked = Check("/roll", "class=sorc&n=02&seed=&rules=0123456789ab");
    ASSERT_EQ(checked.error, "");
    // An empty seed= counts as no seed and not as an error, which is what the form sends when its
    // seed field is left blank.
    EXPECT_FALSE(checked.request.seed);
    // The test fills in the seed by hand, as PlanRequest does before it redirects; the path must
    // then hold everything needed to repeat the roll.
    checked.request.seed = 7;
    EXPECT_EQ(
        RequestPath(checked.request),
        "/roll?kind=monster&class=Monstrous%20Master%20Sorcerer&n=2&seed=7&rules=0123456789ab");
    checked.request.index = 2;
    // Passing no seed leaves it out although the request holds 7, and an index takes the place of
    // the count: n=2 is gone and index=2 stands there. The rules digest stays.
    EXPECT_EQ(CanonicalQuery(checked.request, std::nullopt),
              "kind=monster&class=Monstrous%20Master%20Sorcerer&index=2&rules=0123456789ab");
}

TEST(ServePages, RulesOfAnotherServerAreRefused) {
    // The served rules are state shared by the whole process, so they are kept here and put back
    // at the end; otherwise later tests would see mine.toml.
    const RulesInUse built_in = ServedRules();
    SetServedRules({"mine.toml", "0123456789ab"});
    // The last argument is the seed to use when a query has none. This query has its own, so the
    // refusal comes from the digest alone; the next request differs in just that digest and is
    // run.
    const Planned planned = PlanRequest("/roll", "n=1&seed=1&rules=ffffffffffff", kSetup, 5);
    EXPECT_FALSE(planned.run);
    EXPECT_EQ(planned.reply.status, 400);
    EXPECT_NE(planned.reply.body.find("made with the rules of digest ffffffffffff"),
              std::string::npos);
    EXPECT_TRUE(PlanRequest("/roll", "n=1&seed=1&rules=0123456789ab", kSetup, 5).run);
    // Without a seed nothing is run: the reply redirects to the canonical address with the offered
    // seed 5, so that reloading the page repeats the same roll.
    const Planned redirect = PlanRequest("/roll", "n=1", kSetup, 5);
    EXPECT_EQ(redirect.reply.status, 303);
    EXPECT_EQ(redirect.reply.location, "/roll?kind=monster&n=1&seed=5");
    EXPECT_EQ(PlanRequest("/nowhere", "", kSetup, 5).reply.status, 404);
    SetServedRules(built_in);
}

TEST(ServePages, TheTableRouteTakesTheServedTablesAndShowsTheLinesEscaped) {
    // Kept so that the built-in tables can be served again after the test has put in its own list.
    const RulesInUse built_in = ServedRules();
    EXPECT_NE(FormPage(Check("/", "")).find("<option>weakness</option>"), std::string::npos);
    const Planned nearest = PlanRequest("/table", "name=weaknes&seed=1", kSetup, 5);
    EXPECT_EQ(nearest.reply.status, 400);
    EXPECT_NE(nearest.reply.body.find("no table &#39;weaknes&#39;: did you mean weakness?"),
              std::string::npos);
    // The table route fills in what is missing as a roll does: one line and the offered seed,
    // given back as a redirect.
    EXPECT_EQ(PlanRequest("/table", "name=weakness", kSetup, 5).reply.location,
              "/table?name=weakness&n=1&seed=5");

    // A rules file's own detail table is offered and taken.
    RulesInUse own{"mine.toml", "0123456789ab"};
    // The names are set by hand, with omens as one that the built-in rules need not have; both the
    // form's choices and the route's check must follow this list.
    own.table_names = {"omens", "weakness"};
    SetServedRules(own);
    EXPECT_NE(FormPage(Check("/", "")).find("<option>omens</option>"), std::string::npos);
    const Planned planned = PlanRequest("/table", "name=omens&n=2&seed=4", kSetup, 5);
    ASSERT_TRUE(planned.run);
    EXPECT_EQ(planned.roll.plan.table, "omens");
    // A table's plan carries no page for the worker to write. The worker returns plain lines, and
    // RunReply below sets them into the page on the server's side.
    EXPECT_FALSE(planned.roll.page);
    // The made-up output has the characters that HTML needs escaped and a control character, which
    // must come out as U+FFFD, the bytes EF BF BD. The line ends stay, since the lines are shown
    // in a pre element.
    const Reply page = RunReply(planned.request,
                                "Omen: a <crow> & a \x01 (seed 4, #1)\nOmen: rain (seed 4, #2)\n");
    EXPECT_EQ(page.content_type, "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("<pre class=\"table\" id=\"results\">Omen: a &lt;crow&gt; &amp; a "
                             "\xef\xbf\xbd (seed 4, #1)\nOmen: rain (seed 4, #2)\n</pre>"),
              std::string::npos)
        << page.body;
    EXPECT_NE(page.body.find("<option selected=\"selected\">omens</option>"), std::string::npos);
    // The download links name the digest of the served rules although the query had none, so a
    // link followed after the rules have changed is refused instead of giving other lines.
    EXPECT_NE(page.body.find("href=\"/table?name=omens&amp;n=2&amp;seed=4&amp;rules=0123456789ab"
                             "&amp;format=json\">"),
              std::string::npos);
    Request csv = planned.request;
    // With a download format set, RunReply passes the output on as it is, without a page around
    // it, and the file is named after the table and its seed.
    csv.download = FindFormat("csv");
    EXPECT_EQ(DownloadName(csv), "omens-seed-4.csv");
    EXPECT_EQ(RunReply(csv, "x").body, "x");
    SetServedRules(built_in);
}

// The page file's policy is its meta tag's, read only where it is plain; a page without one is
// never served (with no policy it would run under none).
TEST(ServePageFile, PolicyIsTheMetaTagsAndAPageWithoutOneIsNotServed) {
    // The tag stops inside the content attribute, so each case can close it or leave it open.
    const std::string tag = "<meta http-equiv=\"Content-Security-Policy\" content=\"";
    // An empty policy is expected when there is no tag, when the value holds a character reference
    // such as &apos;, when the tag comes after the head, and when the attribute is never closed.
    const struct {
        std::string page;
        std::string policy;
    } cases[] = {
        {"<head>" + tag + "default-src 'none'; script-src 'sha256-x='\"></head>",
         "default-src 'none'; script-src 'sha256-x='"},
        {"<head><title>no policy</title></head>", ""},
        {"<head>" + tag + "default-src &apos;none&apos;\"></head>", ""},
        {"<head></head><body>" + tag + "default-src *\"></body>", ""},
        {"<head>" + tag + "default-src 'none'", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PagePolicy(c.page), c.policy) << c.page;
    const std::vector<std::string> places = PagePlaces("/usr/bin/varns-roll");
    ASSERT_FALSE(places.empty());
    // The place is built from the program's path as text, so the .. stays in it. An empty program
    // path gives no places at all.
    EXPECT_EQ(places.front(), "/usr/bin/../share/varnsgen/varns-roll.html");
    EXPECT_TRUE(PagePlaces("").empty());
    // No page file is expected under this made-up folder, so the reply is 404 and its text names a
    // place that was searched, here the one beside the program.
    const Planned absent =
        PlanRequest(kPagePath, "", ChildSetup{"/nowhere/bin/varns-roll", "", ""}, 5);
    EXPECT_FALSE(absent.run);
    EXPECT_EQ(absent.reply.status, 404);
    EXPECT_NE(absent.reply.body.find("/nowhere/bin/varns-roll.html"), std::string::npos);
    EXPECT_TRUE(absent.reply.policy.empty());
}

TEST(ServePages, FormIsFilledFromItsQueryAndShowsTheErrorBesideItsField) {
    const std::string filled = FormPage(Check("/", "kind=human&n=4&seed=9"));
    EXPECT_NE(filled.find("<option value=\"human\" selected=\"selected\">"), std::string::npos);
    EXPECT_NE(filled.find("id=\"n\" name=\"n\" inputmode=\"numeric\" pattern=\"[0-9]+\" "
                          "required=\"required\" title=\"a whole number from 1 to 100\" "
                          "value=\"4\""),
              std::string::npos);
    EXPECT_NE(filled.find("id=\"seed\" name=\"seed\" inputmode=\"numeric\" pattern=\"[0-9]*\" "
                          "placeholder=\"empty for a new one\" value=\"9\""),
              std::string::npos);
    // Two things at once: the kind choice holds a class name, which must stay selected, and 500 is
    // past the limit of 100, which must be shown again as typed.
    const std::string bad = FormPage(Check("/roll", "kind=Monstrous+Master+Sorcerer&n=500"));
    const std::size_t n = bad.find("id=\"n\" name=\"n\"");
    const std::size_t message = bad.find("<p class=\"message\" id=\"message\"");
    const std::size_t seed = bad.find("id=\"seed\"");
    // Positions in the page stand for its layout: the message has to come after the count's field
    // and before the seed's.
    EXPECT_TRUE(n < message && message < seed) << bad;
    EXPECT_NE(bad.find("value=\"500\""), std::string::npos);
    EXPECT_NE(bad.find("<option value=\"Monstrous Master Sorcerer\" selected=\"selected\">"),
              std::string::npos);
    EXPECT_NE(bad.find("<title>400 Bad Request</title>"), std::string::npos);
}

// The first code point of `page` that is not valid UTF-8 or is a control (but LF), DEL, a C1
// control, a noncharacter or a bidirectional control, as "U+XXXX" (or "byte XX"); "" for none.
std::string FirstUnreadable(std::string_view page) {
    while (!page.empty()) {
        char32_t code = 0;
        // Utf8Sequence gives the length of the sequence at the front and its code point; a length
        // of 0 means that the bytes there are not valid UTF-8.
        const std::size_t length = Utf8Sequence(page, code);
        // The cast keeps a byte such as FF from being formatted as a negative number where char is
        // signed.
        if (length == 0) return fmt::format("byte {:02X}", static_cast<unsigned char>(page[0]));
        // The last test finds the final two code points of every plane, as the mask drops the
        // lowest bit and the plane: U+FFFF and U+1FFFE both give FFFE.
        const bool bad = (code < 0x20 && code != '\n') || (code >= 0x7F && code <= 0x9F) ||
                         (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
                         (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
        if (bad) return fmt::format("U+{:04X}", static_cast<unsigned>(code));
        page.remove_prefix(length);
    }
    return "";
}

TEST(ServeQuery, KeptKindsFoldCaseAndGetTheNearest) {
    const Checked folded = Check("/roll", "n=1&seed=1&keep=HUMAN:1:1+Predator:2:3");
    EXPECT_EQ(folded.error, "");
    // PicksText joins the kept characters with spaces, the form that --keep takes, and writes the
    // kinds in the catalog's lower case.
    EXPECT_EQ(PicksText(folded.request.keep), "human:1:1 predator:2:3");
    EXPECT_NE(Check("/roll", "n=1&seed=1&keep=humn:1:1")
                  .error.find("unknown kind 'humn': did you mean human?"),
              std::string::npos);
}

TEST(ServePages, QueryValuesReachTheErrorPagesReadable) {
    // In turn: bytes that are not UTF-8 in a parameter's name, a terminal escape sequence, the
    // override U+202E, then U+0085, DEL, U+FFFF and U+2066 together, and an overlong form of a
    // slash. The error pages repeat such values, so each has to be made readable first.
    for (const char* query : {"%FF%FE=1", "kind=%1B%5B31m", "n=%E2%80%AE1&seed=1",
                              "n=1&seed=%C2%85%7F%EF%BF%BF%E2%81%A6", "class=%C0%AF&seed=1"}) {
        for (const char* path : {"/", "/roll", "/stats"}) {
            const Planned planned = PlanRequest(path, query, kSetup, 5);
            EXPECT_EQ(planned.reply.status, 400) << path << "?" << query;
            EXPECT_EQ(FirstUnreadable(planned.reply.body), "") << path << "?" << query;
        }
    }
    // ErrorPage is also tried directly, since its message can hold such bytes without coming from
    // a query.
    EXPECT_EQ(FirstUnreadable(ErrorPage(400, "Bad Request", "a \x1b[31m \xE2\x80\xAE \xFF")), "");
    // A count that is no number is kept as typed, in a field that takes any text.
    const std::string typed = PlanRequest("/roll", "n=abc&seed=1", kSetup, 5).reply.body;
    EXPECT_NE(typed.find("pattern=\"[0-9]+\" required=\"required\" title=\"a whole number from 1 "
                         "to 100\" aria-invalid=\"true\" aria-describedby=\"message\" "
                         "value=\"abc\""),
              std::string::npos)
        << typed;
    EXPECT_EQ(typed.find("type=\"number\""), std::string::npos);
}

TEST(WindowsQuoting, ReadsBackAsTheArguments) {
    // These cover an empty argument, spaces, a tab, quotes, and backslashes at the end, before a
    // quote and on their own. The program's path comes first and holds no quote, as
    // CommandLineToArgvW reads the first argument by simpler rules.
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
    // Without a space or a quote the argument needs no quoting, so its last backslash stays
    // single. In the next line the argument is quoted, and the backslash is doubled so that it
    // does not escape the closing quote.
    EXPECT_EQ(process::QuoteWindowsArgument(R"(x\)"), R"(x\)");
    EXPECT_EQ(process::QuoteWindowsArgument(R"(x y\)"), R"("x y\\")");
    // An empty argument must be written as a pair of quotes, or it would vanish and the later ones
    // would move up by one.
    EXPECT_EQ(process::QuoteWindowsArgument(""), R"("")");
#if defined(_WIN32)
    const std::string line = process::WindowsCommandLine(arguments);
    // A length of -1 makes the call count the terminating zero as well, so `n` has room for it in
    // the second call.
    const int n = MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, wide.data(), n);
    int count = 0;
    LPWSTR* parsed = CommandLineToArgvW(wide.c_str(), &count);
    ASSERT_NE(parsed, nullptr);
    ASSERT_EQ(count, static_cast<int>(arguments.size())) << line;
    for (int i = 0; i < count; ++i) {
        const std::wstring w = parsed[i];
        // Narrowing each wide character to a char is exact here because the arguments are all
        // ASCII; others would need a real conversion.
        EXPECT_EQ(std::string(w.begin(), w.end()), arguments[static_cast<std::size_t>(i)])
            << "argument " << i << " of " << line;
    }
    // CommandLineToArgvW returns the pointers and the strings in one block, so a single LocalFree
    // releases both.
    LocalFree(parsed);
#endif
}

// The requests of the plan cases, each with its page where it has one, and one plan with every
// field away from its default.
std::vector<RollRequest> SampleRequests() {
    std::vector<RollRequest> requests;
    for (const PlanCase& c : kPlanCases) {
        const Checked checked = Check(c.path, c.query);
        RollRequest request{RollPlan(checked.request, kSetup), std::nullopt};
        // The page goes along just when the worker writes it, so not for a download and not for a
        // table.
        if (checked.request.download == nullptr && !checked.request.route->table)
            request.page = checked.request;
        requests.push_back(request);
    }
    RollRequest full;
    // The bonuses are the lowest and highest 32-bit values, the seed is 0, which must stay apart
    // from having no seed, and the output name holds UTF-8, a space and quotes.
    full.plan = CommandPlan({"monster", "--class", "sorc", "--seed", "0", "--index", "100000000",
                             "--bonus-a", "-2147483648", "--bonus-b", "2147483647", "--format",
                             "csv", "-o", "caf\xc3\xa9 \"x\"", "--rules", "r.toml", "--quiet"});
    full.plan.picks = {{Kind::predator, 4294967295u, 3, -1, 1}};
    requests.push_back(full);
    return requests;
}

TEST(RollRequests, DecodeToWhatWasEncoded) {
    for (const RollRequest& request : SampleRequests()) {
        const std::string bytes = EncodeRollRequest(request);
        RollRequest back;
        ASSERT_TRUE(DecodeRollRequest(bytes, back)) << request.plan.serve_page;
        EXPECT_EQ(back.plan, request.plan);
        ASSERT_EQ(back.page.has_value(), request.page.has_value());
        if (request.page) {
            // The routes are compared first, then the canonical paths. The count is compared on
            // its own because a path with an index leaves it out.
            EXPECT_EQ(back.page->route, request.page->route);
            EXPECT_EQ(RequestPath(*back.page), RequestPath(*request.page));
            EXPECT_EQ(back.page->count, request.page->count);
        }
        // Encoding the decoded request again must give the same bytes, which also covers the
        // page's fields that are not compared above.
        EXPECT_EQ(EncodeRollRequest(back), bytes);
    }
    // The frame is the request's size and then its bytes.
    const RollRequest request = SampleRequests().front();
    const std::string frame = RequestFrame(request);
    const std::string bytes = EncodeRollRequest(request);
    ASSERT_EQ(frame.size(), 4 + bytes.size());
    // The size is four bytes with the lowest first. Two of them are enough here, as the sample
    // request is far shorter than 65536 bytes.
    EXPECT_EQ(static_cast<unsigned char>(frame[0]) | static_cast<unsigned char>(frame[1]) << 8,
              static_cast<int>(bytes.size()));
    EXPECT_EQ(frame.substr(4), bytes);
}

TEST(RollRequests, TakeNothingElse) {
    // The first plan case has a class, a count of 7, a seed and an HTML page, and the offsets and
    // searches below depend on that.
    const RollRequest request = SampleRequests().front();
    const std::string bytes = EncodeRollRequest(request);
    RollRequest back;
    // Cut short anywhere, or with a byte more.
    for (std::size_t size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(DecodeRollRequest(bytes.substr(0, size), back)) << size;
    EXPECT_FALSE(DecodeRollRequest(bytes + '\0', back));
    // A kind, a flag or a name that is none of the catalog's.
    auto changed = [&](std::size_t at, char to) {
        std::string wrong = bytes;
        wrong[at] = to;
        return wrong;
    };
    EXPECT_FALSE(DecodeRollRequest(changed(0, 3), back));  // the kind
    // The kind takes byte 0 and the count the eight bytes after it, so the seed's flag is byte 9;
    // it may be 0 or 1, and 2 must be refused.
    EXPECT_FALSE(DecodeRollRequest(changed(9, 2), back));  // whether there is a seed
    const std::size_t format = bytes.find("html");
    // The position is used as an index below, so the test has to stop here if the name is not
    // found.
    ASSERT_NE(format, std::string::npos);
    EXPECT_FALSE(DecodeRollRequest(changed(format, 'x'), back));
    // A table's name that the table route would not take, and a page of it, which the server
    // writes itself.
    RollRequest table = SampleRequests()[kTableCase];
    ASSERT_EQ(table.plan.table, "human_manner");
    // Encoding does not check the name, so the capital letter reaches the decoder, which has to
    // refuse it by itself.
    table.plan.table = "Human_manner";
    EXPECT_FALSE(DecodeRollRequest(EncodeRollRequest(table), back));
    table = SampleRequests()[kTableCase];
    table.page = Check("/table", "name=human_manner&seed=5").request;
    EXPECT_FALSE(DecodeRollRequest(EncodeRollRequest(table), back));
    // The last match is wanted: the plan's own page address holds /roll as well, and the page's
    // route comes after it. The change makes it /xoll.
    const std::size_t route = bytes.rfind("/roll");
    ASSERT_NE(route, std::string::npos);
    EXPECT_FALSE(DecodeRollRequest(changed(route + 1, 'x'), back));
    // A query may give a class in any case, but a request must hold the catalog's exact spelling,
    // so a lower-case first letter is refused.
    const std::size_t title = bytes.rfind("Monstrous Master Sorcerer");
    ASSERT_NE(title, std::string::npos);
    EXPECT_FALSE(DecodeRollRequest(changed(title, 'm'), back));
    // A count past its range: -n of 2^63.
    std::string huge = bytes;
    // Byte 8 is the highest of the count's eight bytes, so the 7 becomes 2^63 + 7 when read
    // without a sign.
    huge[1 + 7] = static_cast<char>(0x80);
    EXPECT_FALSE(DecodeRollRequest(huge, back));
}

TEST(WorkerFrames, AnAnswerHoldsStatusOutputAndMessages) {
    // The output holds a zero byte, so its length is given explicitly; a plain literal would end
    // after "out".
    const std::string frame = AnswerFrame(2, std::string("out\0put", 7), "varns-roll: no\n");
    ASSERT_EQ(frame.size(), 12u + 7u + 15u);
    // The header is three numbers of four bytes, lowest byte first: status 2, then 7 bytes of
    // output and 15 of messages. The two texts follow with nothing between them, so these sizes
    // alone tell where one ends.
    EXPECT_EQ(frame.substr(0, 12), std::string("\x02\0\0\0\x07\0\0\0\x0f\0\0\0", 12));
    EXPECT_EQ(frame.substr(12), std::string("out\0put", 7) + "varns-roll: no\n");
}

}  // namespace
}  // namespace host::serve
