// The page's module: varns-roll's run and serve's pages for a page that rolls in the browser.
// The page hands it an address (path and query, as serve is asked for them) and gets serve's
// answer back, rolled by the same run on the plug-in and Common linked in; a command line is
// rolled as varns-roll rolls it (the tests compare the two). Single-threaded: every call comes
// from the page's one thread. A run can be rolled a slice at a time (varns_begin, varns_step,
// varns_end), so that the page stays live between slices; varns_answer and varns_roll roll it
// whole through the same calls.
#include <emscripten/emscripten.h>
#include <fmt/format.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/catalog/statuses.h"
#include "host/cli/cli.h"
#include "host/output/output.h"
#include "host/run/run.h"
#include "host/serve/pages.h"
#include "host/serve/roll.h"
#include "host/serve/routes.h"
#include "host/system/system.h"
#include "host/view/text.h"  // WithoutLineEnd

namespace host::web {
namespace {

// What the last call answered, read back by the page through the accessors below.
struct Answer {
    int status = 0;
    bool out_of_memory = false;  // the module's memory ran out: no body, kOutOfMemory said
    std::string body;            // the page, the download, or a command line's standard output
    std::string messages;        // a command line's standard error
    std::string content_type;
    std::string location;
    std::string disposition;
};

Answer g_answer;

constexpr int kUnderWay = -1;            // a begun run's status while it has more to roll
constexpr int kOutOfMemoryStatus = 507;  // the answer when memory ran out outside a run
constexpr const char* kOutOfMemory = "varns-roll: out of memory\n";  // its messages (no body)
constexpr int kWholeStep = std::numeric_limits<int>::max();          // rolls: as many as it has

// The rules the module rolls with: a file that the page gave (written into the module's own
// file system under its name), or none.
struct Rules {
    std::unique_ptr<WarmPlugin> warm;
    std::string messages;  // what checking the file said, one line each
};

Rules& CurrentRules() {
    static Rules rules;
    return rules;
}

WarmPlugin& Warm() {
    Rules& rules = CurrentRules();
    if (rules.warm == nullptr) {
        rules.warm = std::make_unique<WarmPlugin>();
        PrepareWarm(*rules.warm);
    }
    return *rules.warm;
}

// Messages go to `into` while it lives.
class Capture {
public:
    explicit Capture(std::string& into) { CaptureMessages(&into); }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    ~Capture() { CaptureMessages(nullptr); }
};

// The run under way between the page's calls: a served address's or a command line's, begun,
// stepped and ended. It rolls with Warm(), which stays while it lives.
struct Sliced {
    std::optional<serve::Request> request;  // a served address's: its answer is serve's
    std::unique_ptr<HtmlChrome> chrome;
    std::string output, messages;
    RunResult result = RunResult::failed;  // how it ended before the run began
    bool begun = false;                    // the run began: End says how it ended
    SlicedRun run;
};

std::unique_ptr<Sliced> g_run;

// Begins rolling `arguments` (without the program's name) as varns-roll's main does, with the
// module's plug-in and rules, into g_run: true while it has more to roll.
bool BeginArguments(const std::vector<std::string>& arguments) {
    auto run = std::make_unique<Sliced>();
    Capture capture(run->messages);
    const std::string seed = GetEnvironment(std::string(kSeedVariable).c_str()).value_or("");
    const ParseResult parsed = ParseRun(arguments, seed);
    bool more = false;
    if (parsed.action == ParseResult::usage_error) {
        Message(parsed.text);
        run->result = RunResult::usage;
    } else if (parsed.action == ParseResult::print) {
        run->output = parsed.text;
        run->result = RunResult::done;
    } else if (!parsed.plan.serve_page.empty() &&
               (run->chrome = serve::MakePageChrome(parsed.plan.serve_page, run->output)) ==
                   nullptr) {
        Message(run->output);
        run->output.clear();
        run->result = RunResult::usage;
    } else if (parsed.plan.plugin != Warm().plugin_path || parsed.plan.rules != Warm().rules_path) {
        Message("the page rolls with its own plug-in and the rules file it was given only");
    } else {
        run->begun = true;
        more = run->run.Begin(parsed.plan, Warm(), run->chrome.get(), run->output);
    }
    g_run = std::move(run);
    return more;
}

void Reply(serve::Reply reply) {
    g_answer.status = reply.status;
    g_answer.body = std::move(reply.body);
    g_answer.content_type = std::move(reply.content_type);
    g_answer.location = std::move(reply.location);
    g_answer.disposition = std::move(reply.disposition);
}

// An address made with rules that this page does not roll with: the form, filled from the
// address, asking for that rules file (the server's page asks for a server started with it).
bool OtherRules(std::string_view path, std::string_view query) {
    const serve::Route* route = serve::FindRoute(path);
    if (route == nullptr) return false;
    serve::Checked checked = serve::CheckQuery(*route, query);
    const serve::RulesInUse& used = serve::ServedRules();
    if (!checked.error.empty() || checked.request.rules.empty() ||
        checked.request.rules == used.digest) {
        return false;
    }
    checked.field.clear();
    checked.error = fmt::format(
        "this address was made with the rules of digest {}; this page rolls with {} (digest {}), "
        "so its characters would not be the same. Choose that rules file above (Rules file), or "
        "drop rules from the address to roll with these.",
        checked.request.rules, used.name, used.digest);
    serve::Reply reply;
    reply.status = 400;
    reply.body = serve::FormPage(checked);
    Reply(std::move(reply));
    return true;
}

// Begins serve's answer to `target`: false with the answer whole in g_answer, or true with its
// run under way in g_run.
bool BeginTarget(std::string_view target, std::uint32_t new_seed) {
    const auto [path, query] = serve::SplitTarget(target);
    if (OtherRules(path, query)) return false;
    serve::ChildSetup setup;
    setup.rules = Warm().rules_path;
    serve::Planned planned = serve::PlanRequest(path, query, setup, new_seed);
    if (!planned.run) {
        Reply(std::move(planned.reply));
        return false;
    }
    auto run = std::make_unique<Sliced>();
    run->request = std::move(planned.request);
    Capture capture(run->messages);
    bool more = false;
    if (serve::PrepareServed(planned.roll, Warm(), run->chrome)) {
        run->begun = true;
        more = run->run.Begin(planned.roll.plan, Warm(), run->chrome.get(), run->output);
    }
    g_run = std::move(run);
    return more;
}

// Ends g_run (stopped, where it had more to roll) into g_answer: a served address's answer as
// the server gives it (a run that fails is its error page), a command line's exit status, its
// standard output and its messages.
void EndRun() {
    Sliced& run = *g_run;
    RunResult result = run.result;
    {
        Capture capture(run.messages);
        if (run.begun) result = run.run.End();
    }
    if (!run.request) {
        g_answer.status = ExitStatus(result);
        g_answer.body = std::move(run.output);
        g_answer.messages = std::move(run.messages);
    } else if (result == RunResult::done) {
        Reply(serve::RunReply(*run.request, std::move(run.output)));
    } else {
        serve::Reply failed;
        failed.status = 500;
        std::string message = WithoutLineEnd(std::move(run.messages));
        if (message.empty())
            message = "the roll ended with status " + std::to_string(ExitStatus(result));
        failed.body = serve::ErrorPage(500, "Internal Server Error", message);
        Reply(std::move(failed));
    }
    g_run.reset();
}

// The answer when the module's memory ran out where it could not say so itself: made without
// memory (the run's is given back first).
// A command line's status is its exit status; an address's, 507.
void OutOfMemory(bool command_line) {
    g_run.reset();
    g_answer = {};
    g_answer.status = command_line ? ExitStatus(RunResult::out_of_memory) : kOutOfMemoryStatus;
    g_answer.out_of_memory = true;
}

void RunOutOfMemory() {
    OutOfMemory(g_run && !g_run->request);
}

// Begins with `begin` (a run, or an answer at once): the status of the whole answer, or
// kUnderWay while the run has more to roll. A run under way before is dropped.
template <typename Begin>
int Begun(bool command_line, Begin begin) {
    g_run.reset();
    g_answer = {};
    try {
        if (begin()) return kUnderWay;
        if (g_run) EndRun();
    } catch (const std::bad_alloc&) {
        OutOfMemory(command_line);
    }
    return g_answer.status;
}

std::vector<std::string> ArgumentList(const char* arguments, int size) {
    std::vector<std::string> list;
    std::string_view rest(arguments, static_cast<std::size_t>(size));
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        list.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return list;
}

// Rolls every later answer with the rules file at `path` (empty: the built-in rules), where
// it checks: false, with its messages in g_answer, where it does not.
bool UseRules(const char* path) {
    auto warm = std::make_unique<WarmPlugin>();
    warm->rules_path = path;
    PrepareWarm(*warm);
    for (const std::string& line : warm->rules_notices)
        g_answer.messages += line + '\n';
    for (const std::string& line : warm->rules_messages)
        g_answer.messages += line + '\n';
    if (!warm->tables_error.empty()) g_answer.messages += warm->tables_error + '\n';
    if (!warm->rules_ok || !warm->tables_error.empty()) return false;
    serve::RulesInUse in_use = warm->rules_path.empty()
                                   ? serve::RulesFromShown("")
                                   : serve::RulesInUse{warm->rules_path, warm->rules.rules.digest};
    if (!warm->rules_path.empty())
        in_use.table_names = serve::TableNamesWith(warm->rules.rules.details);
    // What may run out of memory is done: the page rolls with the old rules or the new.
    CurrentRules().warm = std::move(warm);
    serve::SetServedRules(std::move(in_use));
    return true;
}

}  // namespace
}  // namespace host::web

using host::web::g_answer;

extern "C" {

// Begins answering the page's address `target` ("/roll?kind=monster&seed=7") as serve answers
// it, a roll without a seed getting `new_seed` (the 303 to its address): the answer's status
// when it is whole, or -1 (kUnderWay) while its run has more to roll (varns_step, varns_end).
// 507 where the module's memory ran out.
EMSCRIPTEN_KEEPALIVE int varns_begin(const char* target, std::uint32_t new_seed) {
    return host::web::Begun(false, [&] { return host::web::BeginTarget(target, new_seed); });
}

// Begins rolling a varns-roll command line, its arguments each ended by a NUL (`size` bytes in
// all): its exit status when it has ended, or -1 while it has more to roll. Standard output is
// the answer's body, standard error its messages.
EMSCRIPTEN_KEEPALIVE int varns_begin_roll(const char* arguments, int size) {
    return host::web::Begun(
        true, [&] { return host::web::BeginArguments(host::web::ArgumentList(arguments, size)); });
}

// Rolls at most `rolls` more of the run under way: 1 while it has more to roll, else 0 (its
// answer then comes from varns_end).
EMSCRIPTEN_KEEPALIVE int varns_step(int rolls) {
    if (!host::web::g_run || !host::web::g_run->begun) return 0;
    try {
        host::web::Capture capture(host::web::g_run->messages);
        return host::web::g_run->run.Step(rolls) ? 1 : 0;
    } catch (const std::bad_alloc&) {  // saying that it ran out ran out too
        host::web::RunOutOfMemory();
        return 0;
    }
}

// The run's progress: the characters written (rolls towards an index) of its count (index).
EMSCRIPTEN_KEEPALIVE double varns_done() {
    return host::web::g_run ? static_cast<double>(host::web::g_run->run.done()) : 0;
}
EMSCRIPTEN_KEEPALIVE double varns_total() {
    return host::web::g_run ? static_cast<double>(host::web::g_run->run.total()) : 0;
}

// Ends the run: after its last step, whole; before it, stopped, with the characters written so
// far (a summary of those). The answer's status (a command line's exit status), or 0 without a
// run.
EMSCRIPTEN_KEEPALIVE int varns_end() {
    if (!host::web::g_run) return 0;
    try {
        host::web::EndRun();
    } catch (const std::bad_alloc&) {
        host::web::RunOutOfMemory();
    }
    return g_answer.status;
}

// varns_begin, then every step and varns_end: the answer's status.
EMSCRIPTEN_KEEPALIVE int varns_answer(const char* target, std::uint32_t new_seed) {
    const int status = varns_begin(target, new_seed);
    if (status != host::web::kUnderWay) return status;
    while (varns_step(host::web::kWholeStep) == 1) {
    }
    return varns_end();
}

// varns_begin_roll, then every step and varns_end: the exit status.
EMSCRIPTEN_KEEPALIVE int varns_roll(const char* arguments, int size) {
    const int status = varns_begin_roll(arguments, size);
    if (status != host::web::kUnderWay) return status;
    while (varns_step(host::web::kWholeStep) == 1) {
    }
    return varns_end();
}

// Rolls every later answer with the rules file at `path` in the module's file system (the page
// writes it there under its own name), or the built-in rules for an empty path: 1 when it
// checks, 0 with its messages as the answer's when it does not (the built-in rules then stay).
EMSCRIPTEN_KEEPALIVE int varns_use_rules(const char* path) {
    host::web::g_run.reset();
    g_answer = {};
    try {
        return host::web::UseRules(path) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        host::web::OutOfMemory(true);
    }
    // What reading the file took is given back: the message names it, where that fits.
    try {
        g_answer.messages =
            std::string(path) +
            ": out of memory while reading it; the page rolls with the rules it had\n";
        g_answer.out_of_memory = false;
    } catch (const std::bad_alloc&) {
    }
    return 0;
}

EMSCRIPTEN_KEEPALIVE const char* varns_body() {
    return g_answer.out_of_memory ? "" : g_answer.body.c_str();
}
EMSCRIPTEN_KEEPALIVE int varns_body_size() {
    return g_answer.out_of_memory ? 0 : static_cast<int>(g_answer.body.size());
}
EMSCRIPTEN_KEEPALIVE const char* varns_messages() {
    return g_answer.out_of_memory ? host::web::kOutOfMemory : g_answer.messages.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* varns_content_type() {
    return g_answer.content_type.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* varns_location() {
    return g_answer.location.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* varns_disposition() {
    return g_answer.disposition.c_str();
}

}  // extern "C"
