#include "host/serve/serve.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "host/rules/apply.h"
#include "host/rules/rules.h"
#include "host/run/plugin.h"
#include "host/serve/server.h"
#include "host/system/process_child.h"
#include "host/system/system.h"

namespace host::serve {
namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

void Message(const std::string& text) {
    std::fputs(("varns-roll: " + text + "\n").c_str(), stderr);
}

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
// not reach a running server.
bool PrepareRules(const std::string& path, process::PrivateCopy& copy) {
    std::error_code code;
    const auto size = std::filesystem::file_size(Utf8Path(path), code);
    if (code || size > rules::kMaxFileBytes) {
        Message(path + (code ? ": cannot read the rules file: " + code.message()
                             : ": the rules file is larger than " +
                                   std::to_string(rules::kMaxFileBytes) + " bytes"));
        return false;
    }
    std::ifstream in(Utf8Path(path), std::ios::binary);
    const std::string contents{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
        Message(path + ": cannot read the rules file");
        return false;
    }
    const rules::Loaded loaded = rules::LoadRules(contents, path);
    for (const std::string& notice : loaded.notices)
        Message(notice);
    for (const std::string& error : loaded.errors)
        Message(error);
    if (!loaded.ok) {
        Message(path + " changes nothing: the server does not start");
        return false;
    }
    const std::u8string name = Utf8Path(path).filename().u8string();
    std::string error;
    if (!copy.Make(contents, std::string(name.begin(), name.end()), error)) {
        Message(error);
        return false;
    }
    return true;
}

}  // namespace

int ServeMain(const std::vector<std::string>& arguments) {
    CLI::App app{
        "Serves pages on this machine's loopback addresses (127.0.0.1 and ::1) where a browser "
        "rolls characters, links to each one and prints their cards. Every request is rolled by "
        "a warm worker process with an explicit seed. Runs until Ctrl-C (SIGINT) or SIGTERM.",
        "varns-roll serve"};
    app.get_formatter()->column_width(26);
    Options options;
    options.jobs = std::max(1u, std::thread::hardware_concurrency());
    unsigned timeout_s = 10;
    std::string plugin, rules_file;
    app.add_option("--port", options.port,
                   fmt::format("Port to listen on, 0 for a free one (default {})", kDefaultPort))
        ->type_name("N");
    app.add_option("--plugin", plugin,
                   "The plug-in every roll loads (default: as varns-roll finds it)")
        ->type_name("PATH");
    app.add_option("--rules", rules_file,
                   "The rules file every roll takes, read and checked once at start-up")
        ->type_name("FILE");
    app.add_option("--jobs", options.jobs, "Rolls at once (default: the number of cores)")
        ->type_name("N")
        ->check(CLI::Range(1, 1024));
    app.add_option("--queue", options.queue,
                   "Requests that may wait for a roll; past them 503 (default 64)")
        ->type_name("N")
        ->check(CLI::Range(0, 100000));
    app.add_option("--timeout", timeout_s,
                   "Seconds a request may take; then its roll is ended, 504 (default 10)")
        ->type_name("S")
        ->check(CLI::Range(1, 3600));
    app.add_option("--max-header", options.max_header,
                   "Bytes of request line and headers; past them 414 or 431 (default 8192)")
        ->type_name("BYTES")
        ->check(CLI::Range(1024, 1 << 20));
    std::vector<const char*> argv{"varns-roll serve"};
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        Message(e.what());
        Message("see varns-roll serve --help");
        return kUsage;
    }
    options.timeout = std::chrono::seconds(timeout_s);

    options.setup.program = ExecutablePath();
    if (options.setup.program.empty()) {
        Message("cannot tell where varns-roll itself is, to run the rolls");
        return kFailed;
    }
    options.setup.plugin = Absolute(plugin.empty() ? DefaultPluginPath() : plugin);
    process::PrivateCopy rules_copy;
    if (!rules_file.empty()) {
        if (!PrepareRules(rules_file, rules_copy)) return kUsage;
        options.setup.rules = rules_copy.path();
    }
    return Serve(options);
}

}  // namespace host::serve
