// The page's module: varns-roll's run and serve's pages for a page that rolls in the browser.
// The page hands it an address (path and query, as serve is asked for them) and gets serve's
// answer back, rolled by the same run on the plug-in and Common linked in; a command line is
// rolled as varns-roll rolls it (the tests compare the two). Single-threaded: every call comes
// from the page's one thread and returns when its answer is whole.
#include <emscripten/emscripten.h>
#include <fmt/format.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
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
    std::string body;      // the page, the download, or a command line's standard output
    std::string messages;  // a command line's standard error
    std::string content_type;
    std::string location;
    std::string disposition;
};

Answer g_answer;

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

// Rolls `arguments` (without the program's name) as varns-roll's main does, with the module's
// plug-in and rules: how it ended, standard output in `output`, messages in `messages`.
RunResult RollArguments(const std::vector<std::string>& arguments, std::string& output,
                        std::string& messages) {
    CaptureMessages(&messages);
    RunResult result = RunResult::failed;
    try {
        const std::string seed = GetEnvironment(std::string(kSeedVariable).c_str()).value_or("");
        const ParseResult parsed = ParseRun(arguments, seed);
        std::unique_ptr<HtmlChrome> chrome;
        if (parsed.action == ParseResult::usage_error) {
            Message(parsed.text);
            result = RunResult::usage;
        } else if (parsed.action == ParseResult::print) {
            output = parsed.text;
            result = RunResult::done;
        } else if (!parsed.plan.serve_page.empty() &&
                   (chrome = serve::MakePageChrome(parsed.plan.serve_page, output)) == nullptr) {
            Message(output);
            output.clear();
            result = RunResult::usage;
        } else if (parsed.plan.plugin != Warm().plugin_path ||
                   parsed.plan.rules != Warm().rules_path) {
            Message("the page rolls with its own plug-in and the rules file it was given only");
        } else {
            result = RunWarm(parsed.plan, Warm(), chrome.get(), output);
        }
    } catch (const std::bad_alloc&) {
        output.clear();
        Message("out of memory");
        result = RunResult::out_of_memory;
    }
    CaptureMessages(nullptr);
    return result;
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

// Serve's answer to `target`; a run that fails is its error page, as the server answers it.
void AnswerTarget(std::string_view target, std::uint32_t new_seed) {
    const auto [path, query] = serve::SplitTarget(target);
    if (OtherRules(path, query)) return;
    serve::ChildSetup setup;
    setup.rules = Warm().rules_path;
    serve::Planned planned = serve::PlanRequest(path, query, setup, new_seed);
    if (!planned.run) return Reply(std::move(planned.reply));
    std::string output, messages;
    CaptureMessages(&messages);
    const RunResult result = serve::RollServed(planned.roll, Warm(), output);
    CaptureMessages(nullptr);
    if (result == RunResult::done)
        return Reply(serve::RunReply(planned.request, std::move(output)));
    serve::Reply failed;
    failed.status = 500;
    std::string message = WithoutLineEnd(std::move(messages));
    if (message.empty())
        message = "the roll ended with status " + std::to_string(ExitStatus(result));
    failed.body = serve::ErrorPage(500, "Internal Server Error", message);
    Reply(std::move(failed));
}

}  // namespace
}  // namespace host::web

using host::web::g_answer;

extern "C" {

// Answers the page's address `target` ("/roll?kind=monster&seed=7") as serve answers it, a
// roll without a seed getting `new_seed` (the 303 to its address): the status.
EMSCRIPTEN_KEEPALIVE int varns_answer(const char* target, std::uint32_t new_seed) {
    g_answer = {};
    try {
        host::web::AnswerTarget(target, new_seed);
    } catch (const std::bad_alloc&) {
        g_answer = {};
        g_answer.status = 507;
        g_answer.body = "out of memory";
    }
    return g_answer.status;
}

// Rolls a varns-roll command line, its arguments each ended by a NUL (`size` bytes in all):
// the exit status; standard output is the answer's body, standard error its messages.
EMSCRIPTEN_KEEPALIVE int varns_roll(const char* arguments, int size) {
    g_answer = {};
    std::vector<std::string> list;
    std::string_view rest(arguments, static_cast<std::size_t>(size));
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        list.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    g_answer.status =
        host::ExitStatus(host::web::RollArguments(list, g_answer.body, g_answer.messages));
    return g_answer.status;
}

// Rolls every later answer with the rules file at `path` in the module's file system (the page
// writes it there under its own name), or the built-in rules for an empty path: 1 when it
// checks, 0 with its messages as the answer's when it does not (the built-in rules then stay).
EMSCRIPTEN_KEEPALIVE int varns_use_rules(const char* path) {
    g_answer = {};
    auto warm = std::make_unique<host::WarmPlugin>();
    warm->rules_path = path;
    host::PrepareWarm(*warm);
    for (const std::string& line : warm->rules_notices)
        g_answer.messages += line + '\n';
    for (const std::string& line : warm->rules_messages)
        g_answer.messages += line + '\n';
    if (!warm->tables_error.empty()) g_answer.messages += warm->tables_error + '\n';
    if (!warm->rules_ok || !warm->tables_error.empty()) return 0;
    host::web::CurrentRules().warm = std::move(warm);
    host::WarmPlugin& used = host::web::Warm();
    host::serve::RulesInUse in_use =
        used.rules_path.empty() ? host::serve::RulesFromShown("")
                                : host::serve::RulesInUse{used.rules_path, used.rules.rules.digest};
    if (!used.rules_path.empty())
        in_use.table_names = host::serve::TableNamesWith(used.rules.rules.details);
    host::serve::SetServedRules(std::move(in_use));
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* varns_body() {
    return g_answer.body.c_str();
}
EMSCRIPTEN_KEEPALIVE int varns_body_size() {
    return static_cast<int>(g_answer.body.size());
}
EMSCRIPTEN_KEEPALIVE const char* varns_messages() {
    return g_answer.messages.c_str();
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
