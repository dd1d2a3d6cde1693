#include "host/cli/cli.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>

#include "host/cli/classes.h"
#include "host/cli/decimal.h"
#include "host/formats/format.h"
#include "host/rules/rules.h"

#ifndef VARNS_VERSION
#error "VARNS_VERSION is the project's version, defined by the build"
#endif

namespace host {
namespace {

constexpr long long kDefaultStatsCount = 1000;
constexpr long long kMaxCount = 100000000;

struct UsageError {
    std::string message;
};

// ParseDecimal, with its message as a usage error.
template <typename Int>
Int Decimal(std::string_view what, const std::string& text, Int low, Int high) {
    Int value{};
    std::string error;
    if (!ParseDecimal(what, text, low, high, value, error)) throw UsageError{error};
    return value;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string TitleList(const std::vector<std::string_view>& titles) {
    std::string list;
    for (std::string_view title : titles)
        fmt::format_to(std::back_inserter(list), "\n  {}", title);
    return list;
}

std::string AllTitles() {
    const auto titles = MonsterClassTitles();
    return TitleList({titles.begin(), titles.end()});
}

std::string FormatNames(std::string_view separator) {
    std::string names;
    for (const FormatEntry& format : Formats())
        names += std::string(names.empty() ? "" : separator) + format.name;
    return names;
}

std::string SummaryNames() {
    std::string names;
    for (const FormatEntry& format : Formats()) {
        if (format.summary_form != nullptr)
            names += std::string(names.empty() ? "" : ", ") + format.name;
    }
    return names;
}

// The options as they were given, before any check.
struct Options {
    std::string kind = "monster";
    std::string count, seed, index, format, class_name, output, plugin, rules, bonus_a, bonus_b,
        keep, serve_page;
    std::vector<std::string> picks;  // pick's characters
    bool json = false, stats = false, list_classes = false, version = false, print_rules = false;
};

std::string Footer() {
    std::string formats;
    for (const FormatEntry& format : Formats())
        formats += fmt::format("  {:<10}{}\n", format.name, format.summary);
    return "Kinds: human (a simple human), predator (a random predator), monster (a random\n"
           "intelligent monster, the default).\n\n"
           "Seeds: a run rolls one seed's stream, and each output names a character by\n"
           "its place in it, \"seed S, #K\" (the K-th roll, whatever --class kept), so\n"
           "--seed S --index K prints that character again. Without --seed the seed is\n"
           "VARNSGEN_SEED from the environment (0 to 4294967295; empty counts as unset),\n"
           "else a random one.\n\n"
           "Formats:\n" +
           formats + "--stats takes --format too: " + SummaryNames() +
           " (sheet is the text summary).\n\n"
           "The plug-in is looked for beside varns-roll, then in ../lib/varnsgen.\n\n"
           "Rules: --rules FILE rolls with the labels and tables of a TOML rules file,\n"
           "checked whole before the first roll; --print-rules writes the built-in ones\n"
           "as a file to start from.\n\n"
           "In a browser: varns-roll serve [--port N] [--rules FILE] [--plugin PATH]\n"
           "serves a form, the cards and the summary on this machine (serve --help).\n\n"
           "Pick: varns-roll pick KIND:SEED:INDEX[:A:B]... writes those characters, each\n"
           "rolled from its own seed (A and B: the bonus inputs); --keep \"PICKS\" writes\n"
           "them before a run's own.\n\n"
           "Examples:\n"
           "  varns-roll monster --class sorcerer --seed 7 --format markdown\n"
           "  varns-roll human -n 100 --format csv -o humans.csv\n"
           "  varns-roll --seed 3 --index 2\n\n"
           "Exit status: 0 done; 1 plug-in, rules library or output failure; 2 usage error\n"
           "or a rules file that cannot be used; 3 out of memory.";
}

// The options in the order --help lists them: a value of Options (with the name of what it
// takes) or a flag.
struct OptionSpec {
    const char* names;
    std::string Options::*value;  // null for a flag
    bool Options::*flag;          // null for an option with a value
    const char* takes;
    const char* help;
};

constexpr OptionSpec kOptionSpecs[] = {
    {"-n,--count", &Options::count, nullptr, "N", "How many characters (default 1; --stats: 1000)"},
    {"kind", &Options::kind, nullptr, "KIND", "What to roll: human, predator or monster"},
    {"--seed", &Options::seed, nullptr, "S", "The run's seed, 0 to 4294967295 (see Seeds)"},
    {"--index", &Options::index, nullptr, "K", "Print only character #K of the seed"},
    {"--format", &Options::format, nullptr, "FORMAT", "Output format (default sheet; see Formats)"},
    {"--json", nullptr, &Options::json, nullptr, "Short for --format json"},
    {"--stats", nullptr, &Options::stats, nullptr, "A summary of the run instead of each one"},
    {"--class", &Options::class_name, nullptr, "NAME",
     "monster: only this class; a title or a word of one"},
    {"--list-classes", nullptr, &Options::list_classes, nullptr,
     "Print the monster class titles and stop"},
    {"-o,--output", &Options::output, nullptr, "FILE", "Write to FILE (- for standard output)"},
    {"--plugin", &Options::plugin, nullptr, "PATH", "The plug-in to load (default: see below)"},
    {"--rules", &Options::rules, nullptr, "FILE",
     "Roll with the labels and tables of a rules file"},
    {"--print-rules", nullptr, &Options::print_rules, nullptr,
     "Print the built-in rules as a file and stop"},
    {"--bonus-a", &Options::bonus_a, nullptr, "N", "The host input bonus_input_a (default 0)"},
    {"--bonus-b", &Options::bonus_b, nullptr, "N", "The host input bonus_input_b (default 0)"},
    {"--keep", &Options::keep, nullptr, "PICKS",
     "Write these picks first; the run skips them (see Pick)"},
    {"--serve-page", &Options::serve_page, nullptr, "ADDRESS",
     "html: as varns-roll serve's page at ADDRESS"},
    {"--version", nullptr, &Options::version, nullptr, "Print the version and stop"},
};

// The options that `pick` takes: where and how to write its characters.
constexpr std::string_view kPickOptions[] = {"--format", "--json",  "-o,--output",
                                             "--plugin", "--rules", "--serve-page"};

bool PickTakes(const OptionSpec& spec) {
    return std::find(std::begin(kPickOptions), std::end(kPickOptions), spec.names) !=
           std::end(kPickOptions);
}

// The command line's options, bound to `o`; with `pick`, pick's.
std::unique_ptr<CLI::App> MakeApp(Options& o, bool pick = false) {
    auto app = std::make_unique<CLI::App>(
        pick ? "Writes the characters named KIND:SEED:INDEX[:A:B], each rolled from its own seed\n"
               "(A and B: the bonus inputs), as one run's output."
             : "Rolls characters with the varnsgen plug-in and prints them as character sheets,\n"
               "Markdown, JSON Lines, CSV, printable HTML cards or a summary.",
        pick ? "varns-roll pick" : "varns-roll");
    if (!pick) app->footer(Footer());
    app->get_formatter()->column_width(26);
    if (pick) app->add_option("picks", o.picks, "The characters, in order");
    for (const OptionSpec& spec : kOptionSpecs) {
        if (pick && !PickTakes(spec)) continue;
        if (spec.value != nullptr) {
            app->add_option(spec.names, o.*spec.value, spec.help)->type_name(spec.takes);
        } else {
            app->add_flag(spec.names, o.*spec.flag, spec.help);
        }
    }
    return app;
}

bool Given(const CLI::App& app, const char* name) {
    return app.get_option(name)->count() > 0;
}

Kind ParseKind(const std::string& name) {
    for (Kind kind : kKinds) {
        if (name == KindName(kind)) return kind;
    }
    throw UsageError{"unknown kind '" + name + "': choose human, predator or monster"};
}

std::uint32_t ParseSeed(const CLI::App& app, const Options& o,
                        std::optional<std::string_view> variable, bool& given) {
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    given = true;
    if (Given(app, "--seed")) return Decimal<std::uint32_t>("--seed", o.seed, 0, kMax);
    if (variable.has_value() && !variable->empty()) {
        try {
            return Decimal<std::uint32_t>(kSeedVariable, std::string(*variable), 0, kMax);
        } catch (const UsageError& e) {
            throw UsageError{e.message + " (in the environment; unset it or give a seed)"};
        }
    }
    given = false;
    return 0;
}

// The format asked for: --format (any case) or --json; the summary needs a summary form.
std::string ParseFormat(const CLI::App& app, const Options& o) {
    const bool format_given = Given(app, "--format");
    if (o.json && format_given)
        throw UsageError{"--json is short for --format json: give one of them"};
    if (o.json) return "json";
    if (!format_given) return "sheet";
    if (o.format.empty()) throw UsageError{"--format needs a format name, not an empty value"};
    const std::string name = Lower(o.format);
    const FormatEntry* format = FindFormat(name);
    if (format == nullptr) {
        throw UsageError{"unknown format '" + o.format + "': choose " + FormatNames("|")};
    }
    if (o.stats && format->summary_form == nullptr) {
        throw UsageError{"--stats --format " + name + ": the summary has no " + name +
                         " form; choose " + SummaryNames()};
    }
    return name;
}

std::string ParseClass(const Options& o, Kind kind) {
    if (kind != Kind::monster) {
        throw UsageError{"--class chooses a monster class, not a " + o.kind +
                         "; the classes:" + AllTitles()};
    }
    const ClassMatch match = FindMonsterClass(o.class_name);
    if (match.result == ClassMatch::ambiguous) {
        throw UsageError{fmt::format("--class '{}' names more than one of the classes:{}",
                                     o.class_name, TitleList(match.titles))};
    }
    if (match.result == ClassMatch::unknown) {
        throw UsageError{
            fmt::format("--class '{}' names none of the classes:{}", o.class_name, AllTitles())};
    }
    return std::string(match.titles.front());
}

void CheckPath(const CLI::App& app, const char* option, const std::string& value,
               const char* message) {
    if (Given(app, option) && value.empty()) throw UsageError{message};
}

// --keep and --serve-page, which pick shares.
void ParseKeep(const CLI::App& app, const Options& o, RunPlan& plan) {
    if (app.get_option_no_throw("--keep") != nullptr && Given(app, "--keep")) {
        if (plan.index > 0) throw UsageError{"--keep writes a set: drop --index"};
        if (plan.stats) throw UsageError{"--stats sums up a run: drop --keep"};
        std::string error;
        if (!ParsePicks(o.keep, plan.picks, error)) throw UsageError{"--keep: " + error};
    }
    if (Given(app, "--serve-page")) {
        if (plan.format != "html")
            throw UsageError{"--serve-page writes a page: add --format html"};
        if (o.serve_page.empty())
            throw UsageError{"--serve-page needs an address such as /roll?n=2"};
        plan.serve_page = o.serve_page;
    }
}

RunPlan MakePlan(const CLI::App& app, const Options& o,
                 std::optional<std::string_view> seed_variable) {
    constexpr int kIntMin = std::numeric_limits<int>::min();
    constexpr int kIntMax = std::numeric_limits<int>::max();
    RunPlan plan;
    plan.kind = ParseKind(o.kind);
    plan.stats = o.stats;
    if (Given(app, "--count")) {
        plan.count = Decimal<long long>("-n", o.count, 1, kMaxCount);
    } else if (o.stats) {
        plan.count = kDefaultStatsCount;
    }
    bool seeded = false;
    const std::uint32_t seed = ParseSeed(app, o, seed_variable, seeded);
    if (seeded) plan.seed = seed;
    if (Given(app, "--index")) {
        plan.index = Decimal<long long>("--index", o.index, 1, kMaxCount);
        if (Given(app, "--count")) throw UsageError{"--index prints one character: drop -n"};
        if (o.stats) throw UsageError{"--stats sums up a whole run: drop --index"};
    }
    if (Given(app, "--bonus-a"))
        plan.bonus_a = Decimal<int>("--bonus-a", o.bonus_a, kIntMin, kIntMax);
    if (Given(app, "--bonus-b"))
        plan.bonus_b = Decimal<int>("--bonus-b", o.bonus_b, kIntMin, kIntMax);
    CheckPath(app, "--plugin", o.plugin, "--plugin needs a path, not an empty value");
    CheckPath(app, "--output", o.output, "-o needs a file name, not an empty value");
    CheckPath(app, "--rules", o.rules, "--rules needs a file name, not an empty value");
    plan.plugin = o.plugin;
    plan.rules = o.rules;
    plan.output = o.output;
    plan.format = ParseFormat(app, o);
    if (Given(app, "--class")) plan.class_title = ParseClass(o, plan.kind);
    ParseKeep(app, o, plan);
    return plan;
}

// pick's characters: its own seed is the first one's, which rolls none.
RunPlan MakePickPlan(const CLI::App& app, const Options& o) {
    RunPlan plan;
    for (const std::string& text : o.picks) {
        std::string error;
        if (!ParsePicks(text, plan.picks, error)) throw UsageError{"pick: " + error};
    }
    if (plan.picks.empty()) throw UsageError{"pick needs at least one KIND:SEED:INDEX"};
    plan.kind = plan.picks.front().kind;
    plan.seed = plan.picks.front().seed;
    plan.count = 0;
    CheckPath(app, "--plugin", o.plugin, "--plugin needs a path, not an empty value");
    CheckPath(app, "--output", o.output, "-o needs a file name, not an empty value");
    CheckPath(app, "--rules", o.rules, "--rules needs a file name, not an empty value");
    plan.plugin = o.plugin;
    plan.rules = o.rules;
    plan.output = o.output;
    plan.format = ParseFormat(app, o);
    ParseKeep(app, o, plan);
    return plan;
}

ParseResult Print(std::string text) {
    return {ParseResult::print, {}, std::move(text)};
}

}  // namespace

ParseResult ParseRun(const std::vector<std::string>& arguments,
                     std::optional<std::string_view> seed_variable) {
    Options o;
    const bool pick = !arguments.empty() && arguments.front() == "pick";
    const std::unique_ptr<CLI::App> app = MakeApp(o, pick);
    std::vector<const char*> argv = {"varns-roll"};
    for (std::size_t i = pick ? 1 : 0; i < arguments.size(); ++i)
        argv.push_back(arguments[i].c_str());
    try {
        try {
            app->parse(static_cast<int>(argv.size()), argv.data());
        } catch (const CLI::CallForHelp&) {
            return Print(app->help());
        } catch (const CLI::ParseError& e) {
            throw UsageError{e.what()};
        }
        if (pick) return {ParseResult::run, MakePickPlan(*app, o), {}};
        if (o.version) return Print("varns-roll " VARNS_VERSION "\n");
        if (o.print_rules) return Print(rules::PrintBuiltInRules());
        if (o.list_classes) {
            std::string lines;
            for (std::string_view title : MonsterClassTitles())
                fmt::format_to(std::back_inserter(lines), "{}\n", title);
            return Print(std::move(lines));
        }
        return {ParseResult::run, MakePlan(*app, o, seed_variable), {}};
    } catch (const UsageError& e) {
        return {ParseResult::usage_error, {}, e.message};
    }
}

std::vector<std::string> OptionNames() {
    Options o;
    const std::unique_ptr<CLI::App> app = MakeApp(o);
    std::vector<std::string> names;
    for (const CLI::Option* option : app->get_options()) {
        for (const std::string& name : option->get_snames())
            names.push_back("-" + name);
        for (const std::string& name : option->get_lnames())
            names.push_back("--" + name);
    }
    return names;
}

}  // namespace host
