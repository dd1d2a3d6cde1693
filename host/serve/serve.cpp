#include "host/serve/serve.h"

#include <cstdio>
#include <filesystem>

#include "host/catalog/statuses.h"
#include "host/cli/cli.h"
#include "host/output/output.h"  // Message
#include "host/rules/apply.h"
#include "host/rules/rules.h"
#include "host/run/plugin.h"
#include "host/serve/pages.h"
#include "host/serve/server.h"
#include "host/system/process_child.h"
#include "host/system/system.h"
#include "host/view/text.h"  // UserText

namespace host::serve {
namespace {

std::string Absolute(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p(std::u8string(path.begin(), path.end()));
    const std::filesystem::path full = std::filesystem::absolute(p, ec);
    if (ec) return path;
    const std::u8string text = full.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path Utf8Path(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// The rules file read once and checked as a run checks it (its messages name `path`), then put
// in a private copy of the same name that every child reads: a change to the file on disk does
// not reach a running server. The server's pages name it by that name and its digest.
bool PrepareRules(const std::string& path, bool quiet, process::PrivateCopy& copy) {
    std::string contents, error;
    if (!rules::ReadRulesFile(path, contents, error)) {
        Message(error);
        return false;
    }
    const rules::Loaded loaded = rules::LoadRules(contents, path);
    if (!quiet) {
        for (const std::string& notice : loaded.notices)
            Message("notice: " + UserText(notice));
    }
    for (const std::string& line : loaded.errors)
        Message(UserText(line));
    if (!loaded.ok) {
        Message(UserText(path) + " changes nothing: the server does not start");
        return false;
    }
    const std::u8string u8name = Utf8Path(path).filename().u8string();
    const std::string name(u8name.begin(), u8name.end());
    if (!copy.Make(contents, name, error)) {
        Message(error);
        return false;
    }
    RulesInUse in_use{name, loaded.rules.digest};
    for (const ClassRename& rename : rules::ClassRenames(loaded.rules))
        in_use.own_class_titles.emplace_back(rename.title, rename.own);
    in_use.table_names = TableNamesWith(loaded.rules.details);
    SetServedRules(std::move(in_use));
    return true;
}

}  // namespace

RunResult ServeMain(const std::vector<std::string>& arguments) {
    const ServeParseResult parsed = ParseServe(arguments);
    if (parsed.action == ServeParseResult::usage_error) {
        Message(parsed.text);
        return RunResult::usage;
    }
    if (parsed.action == ServeParseResult::print) {
        std::fputs(parsed.text.c_str(), stdout);
        return std::fflush(stdout) == 0 ? RunResult::done : RunResult::failed;
    }
    const ServePlan& plan = parsed.plan;
    Options options;
    options.port = plan.port;
    options.jobs = plan.jobs ? *plan.jobs : UsableCpus();
    options.queue = plan.queue;
    options.timeout = std::chrono::seconds(plan.timeout_seconds);
    options.max_header = plan.max_header;
    const std::string& plugin = plan.plugin;
    const std::string& rules_file = plan.rules;

    options.setup.program = ExecutablePath();
    if (options.setup.program.empty()) {
        Message("cannot tell where varns-roll itself is, to run the rolls");
        return RunResult::failed;
    }
    options.setup.plugin = Absolute(plugin.empty() ? DefaultPluginPath() : plugin);
    process::PrivateCopy rules_copy;  // without a rules file, the pages name the built-in rules
    if (!rules_file.empty()) {
        if (!PrepareRules(rules_file, plan.quiet, rules_copy)) return RunResult::bad_rules;
        options.setup.rules = rules_copy.path();
    }
    return Serve(options);
}

}  // namespace host::serve
