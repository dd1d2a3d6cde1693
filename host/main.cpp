// varns-roll: rolls characters with the varnsgen plug-in through its binary interface, as the
// real host does, and prints them as character sheets, Markdown, JSON Lines, CSV, HTML cards or
// a statistical summary. main joins the command line (host/cli) and the run (host/run) and maps
// their outcome to the exit status, the one place that does (docs/design.md, "Errors").
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "host/catalog/commands.h"
#include "host/catalog/statuses.h"
#include "host/cli/cli.h"
#include "host/output/output.h"  // Message
#include "host/run/run.h"
#include "host/serve/pages.h"
#include "host/serve/serve.h"
#include "host/serve/worker.h"
#include "host/system/system.h"

namespace {

using host::ExitStatus;
using host::RunResult;

}  // namespace

int main(int argc, char** argv) try {
    host::UseUtf8Console();
    const host::Arguments arguments = host::Utf8Arguments(argc, argv);
    // The server stops on Ctrl-C as it chooses, with status 0; a run is ended by it. What
    // follows the two commands is what serve's workers do too (host/serve/worker.cpp).
    if (arguments.count() > 1 && host::IsCommand(arguments.text[1], host::kServeCommand))
        return ExitStatus(
            host::serve::ServeMain({arguments.text.begin() + 2, arguments.text.end()}));
    if (arguments.count() > 1 && arguments.text[1] == host::serve::kWorkerCommand)
        return ExitStatus(
            host::serve::WorkerMain({arguments.text.begin() + 2, arguments.text.end()}));
    host::EndOnConsoleEvents();
    const std::string seed =
        host::GetEnvironment(std::string(host::kSeedVariable).c_str()).value_or("");
    const host::ParseResult parsed = host::ParseRun(
        std::vector<std::string>(arguments.text.begin() + (arguments.text.empty() ? 0 : 1),
                                 arguments.text.end()),
        seed);
    switch (parsed.action) {
        case host::ParseResult::usage_error:
            host::Message(parsed.text);
            return ExitStatus(RunResult::usage);
        case host::ParseResult::print:
            return ExitStatus(host::PrintText(parsed.text, parsed.plan.output));
        case host::ParseResult::run:
            break;
    }
    std::unique_ptr<host::HtmlChrome> chrome;
    if (!parsed.plan.serve_page.empty()) {
        std::string error;
        chrome = host::serve::MakePageChrome(parsed.plan.serve_page, error);
        if (chrome == nullptr) {
            host::Message(error);
            return ExitStatus(RunResult::usage);
        }
    }
    return ExitStatus(host::Run(parsed.plan, chrome.get()));
} catch (const std::bad_alloc&) {
    host::Message("out of memory");
    return ExitStatus(RunResult::out_of_memory);
}
