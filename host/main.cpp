// varns-roll: rolls characters with the varnsgen plug-in through its binary interface, as the
// real host does, and prints them as character sheets, Markdown, JSON Lines, CSV or a
// statistical summary. Every run has a seed, set for the plug-in and Common before the plug-in
// loads, so that every character can be rolled again.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <string_view>

#if defined(_WIN32)
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX  // std::numeric_limits<T>::max, not the macro
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "host/character.h"
#include "host/classes.h"
#include "host/fields.h"
#include "host/format.h"
#include "host/output.h"
#include "host/platform.h"
#include "host/plugin.h"
#include "host/serve/serve.h"
#include "host/stats.h"
#include "plugin/seed_override.h"

#ifndef VARNS_VERSION
#error "VARNS_VERSION is the project's version, defined by the build"
#endif

namespace {

constexpr long long kDefaultStatsCount = 1000;
constexpr long long kMaxCount = 100000000;
constexpr long long kProgressFrom = 2000;  // runs at least this long show progress
constexpr int kClassRolls = 10000;         // rolls for one character of a chosen class

constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr int kOutOfMemory = 3;

void Message(const std::string& text) {
    std::fputs(("varns-roll: " + text + "\n").c_str(), stderr);
}

struct UsageError {
    std::string message;
};

// A decimal number from `text`, within [low, high]: no sign but a leading '-', no base prefix,
// no spaces; leading zeros stay decimal.
template <typename Int>
Int Decimal(const std::string& option, const std::string& text, Int low, Int high) {
    Int value{};
    const char* first = text.data();
    const char* last = first + text.size();
    if (text.empty()) throw UsageError{option + " needs a number, not an empty value"};
    const auto [end, error] = std::from_chars(first, last, value, 10);
    if (error == std::errc::result_out_of_range ||
        (error == std::errc{} && end == last && (value < low || value > high))) {
        throw UsageError{fmt::format("{} {}: not within {} to {}", option, text, low, high)};
    }
    if (error != std::errc{} || end != last) {
        throw UsageError{fmt::format("{} {}: not a decimal number", option, text)};
    }
    return value;
}

std::string ClassList() {
    std::string list;
    for (std::string_view title : host::MonsterClassTitles())
        list += fmt::format("\n  {}", title);
    return list;
}

bool IsTerminal(int fd) {
#if defined(_WIN32)
    return _isatty(fd) != 0;
#else
    return isatty(fd) != 0;
#endif
}

// True when standard output and standard error are one terminal: a progress line there would
// end up between the sheets.
bool SameTerminal() {
    if (!IsTerminal(1) || !IsTerminal(2)) return false;
#if defined(_WIN32)
    return true;
#else
    struct stat out {
    }, err{};
    if (fstat(1, &out) != 0 || fstat(2, &err) != 0) return true;
    return out.st_rdev == err.st_rdev;
#endif
}

// Progress on stderr, where stderr is a terminal that does not also show the output.
struct Progress {
    long long total = 0;
    bool shown = false;
    long long next = 0;

    void Update(long long done) {
        if (!shown || (done < next && done != total)) return;
        std::fprintf(stderr, "\rrolling %lld/%lld", done, total);
        std::fflush(stderr);
        next = done + (total / 100 > 0 ? total / 100 : 1);
    }
    void Finish() {
        if (shown) std::fprintf(stderr, "\r%*s\r", 40, "");
    }
};

// Sets the variable that the plug-in and Common read when they seed a thread.
void SetSeed(std::uint32_t seed) {
    const std::string value = std::to_string(seed);
#if defined(_WIN32)
    SetEnvironmentVariableA(seed_override::kVariable, value.c_str());
#else
    setenv(seed_override::kVariable, value.c_str(), 1);
#endif
}

// Text for --help or --version, to standard output: status 1 when it cannot be written.
int PrintInfo(const std::string& text) {
    host::Output out;
    host::OpenStandardOutput(out);
    if (host::Write(out, text) && host::Commit(out)) return 0;
    Message(out.error);
    return kFailed;
}

struct Options {
    std::string kind_name = "monster";
    std::string count;
    std::string seed;
    std::string format;
    bool json = false;
    bool stats = false;
    bool list_classes = false;
    bool version = false;
    std::string class_name;
    std::string output;
    std::string plugin;
    std::string bonus_a;
    std::string bonus_b;
};

std::string FormatNames() {
    std::string names;
    for (const host::Format& format : host::Formats())
        names += std::string(names.empty() ? "" : "|") + format.name;
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    host::UseUtf8Console();
    const host::Arguments arguments = host::Utf8Arguments(argc, argv);
    if (arguments.count() > 1 && arguments.text[1] == "serve")
        return host::serve::ServeMain({arguments.text.begin() + 2, arguments.text.end()});
    CLI::App app{
        "Rolls characters with the varnsgen plug-in and prints them as character sheets, "
        "Markdown, JSON Lines, CSV, printable HTML cards or a summary.",
        "varns-roll"};
    std::string formats_help;
    for (const host::Format& format : host::Formats())
        formats_help += fmt::format("  {:<10}{}\n", format.name, format.summary);
    app.footer(
        "Kinds: human (a simple human), predator (a random predator), monster (a random "
        "intelligent monster, the default).\n"
        "Every run has a seed: without --seed one is drawn, and each output names it with the "
        "character's number, so --seed S -n K rolls character #K again as the last.\n\n"
        "Formats:\n" +
        formats_help +
        "\n"
        "Examples:\n"
        "  varns-roll monster --class sorcerer --seed 7 --format markdown\n"
        "  varns-roll human -n 100 --format csv -o humans.csv\n\n"
        "Exit status: 0 done; 1 plug-in, rules library or output failure; 2 usage error; "
        "3 out of memory.");
    app.get_formatter()->column_width(26);

    Options o;
    CLI::Option* count_option =
        app.add_option("-n,--count", o.count,
                       "How many characters to roll (default 1; --stats: 1000)")
            ->type_name("N");
    app.add_option("kind", o.kind_name, "What to roll: human, predator or monster")
        ->type_name("KIND");
    CLI::Option* seed_option =
        app.add_option("--seed", o.seed, "Seed of the run, 0 to 4294967295 (default: a random one)")
            ->type_name("S");
    CLI::Option* format_option =
        app.add_option("--format", o.format, "Output format: " + FormatNames() + " (default sheet)")
            ->type_name("FORMAT");
    app.add_flag("--json", o.json, "Short for --format json");
    app.add_flag("--stats", o.stats, "A summary instead of each one (html: as a page)");
    CLI::Option* class_option =
        app.add_option("--class", o.class_name,
                       "monster: only this class; a title, a word of one or its unique start")
            ->type_name("NAME");
    app.add_flag("--list-classes", o.list_classes, "Print the monster class titles and stop");
    CLI::Option* output_option =
        app.add_option("-o,--output", o.output, "Write to FILE, which appears only when complete")
            ->type_name("FILE");
    CLI::Option* plugin_option =
        app.add_option(
               "--plugin", o.plugin,
               "The plug-in to load (default: beside varns-roll, else its installed lib/varnsgen)")
            ->type_name("PATH");
    CLI::Option* bonus_a_option =
        app.add_option("--bonus-a", o.bonus_a, "The host input bonus_input_a (default 0)")
            ->type_name("N");
    CLI::Option* bonus_b_option =
        app.add_option("--bonus-b", o.bonus_b, "The host input bonus_input_b (default 0)")
            ->type_name("N");
    app.add_flag("--version", o.version, "Print the version and stop");

    host::Kind kind = host::Kind::monster;
    long long count = 1;
    std::uint32_t seed = 0;
    int bonus_a = 0;
    int bonus_b = 0;
    const host::Format* format = host::FindFormat("sheet");
    std::string_view chosen_class;
    try {
        try {
            app.parse(arguments.count(), arguments.values());
        } catch (const CLI::CallForHelp&) {
            return PrintInfo(app.help());
        } catch (const CLI::ParseError& e) {
            throw UsageError{e.what()};
        }
        if (o.version) return PrintInfo("varns-roll " VARNS_VERSION "\n");
        if (o.list_classes) {
            std::string lines;
            for (std::string_view title : host::MonsterClassTitles())
                lines += std::string(title) + '\n';
            return PrintInfo(lines);
        }
        if (o.kind_name == "human") {
            kind = host::Kind::human;
        } else if (o.kind_name == "predator") {
            kind = host::Kind::predator;
        } else if (o.kind_name != "monster") {
            throw UsageError{"unknown kind '" + o.kind_name +
                             "': choose human, predator or monster"};
        }
        if (count_option->count() > 0) {
            count = Decimal<long long>("-n", o.count, 1, kMaxCount);
        } else if (o.stats) {
            count = kDefaultStatsCount;
        }
        if (seed_option->count() > 0) {
            seed = Decimal<std::uint32_t>("--seed", o.seed, 0,
                                          std::numeric_limits<std::uint32_t>::max());
        } else {
            seed = std::random_device{}();
        }
        if (bonus_a_option->count() > 0) {
            bonus_a = Decimal<int>("--bonus-a", o.bonus_a, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max());
        }
        if (bonus_b_option->count() > 0) {
            bonus_b = Decimal<int>("--bonus-b", o.bonus_b, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max());
        }
        if (plugin_option->count() > 0 && o.plugin.empty()) {
            throw UsageError{"--plugin needs a path, not an empty value"};
        }
        if (output_option->count() > 0 && o.output.empty()) {
            throw UsageError{"-o needs a file name, not an empty value"};
        }
        // The summary is an output of its own; a format shows it only where it has a page for
        // it (html), and without --format it is the plain text summary.
        const host::Format* asked = host::FindFormat(o.format);
        if (o.stats &&
            (o.json || (format_option->count() > 0 && (asked == nullptr || !asked->stats)))) {
            throw UsageError{std::string("--stats is an output of its own: drop ") +
                             (o.json ? "--json" : "--format " + o.format) +
                             " (--format html alone shows it as a page)"};
        }
        if (o.json && format_option->count() > 0) {
            throw UsageError{"--json is short for --format json: give one of them"};
        }
        if (o.json) o.format = "json";
        if (!o.format.empty()) {
            format = o.json ? host::FindFormat("json") : asked;
            if (format == nullptr) {
                throw UsageError{"unknown format '" + o.format + "': choose " + FormatNames()};
            }
        }
        if (class_option->count() > 0) {
            if (kind != host::Kind::monster) {
                throw UsageError{"--class chooses a monster class, not a " + o.kind_name +
                                 "; the classes:" + ClassList()};
            }
            const host::ClassMatch match = host::FindMonsterClass(o.class_name, chosen_class);
            if (match != host::ClassMatch::found) {
                throw UsageError{fmt::format(
                    "--class '{}' {} of the classes:{}", o.class_name,
                    match == host::ClassMatch::ambiguous ? "names more than one" : "names none",
                    ClassList())};
            }
        }
    } catch (const UsageError& e) {
        Message(e.message);
        Message("see varns-roll --help");
        return kUsage;
    } catch (const std::bad_alloc&) {
        Message("out of memory");
        return kOutOfMemory;
    } catch (const std::exception& e) {  // e.g. no random source for the seed
        Message(e.what());
        return kFailed;
    }

    // The plug-in and Common read the seed when the plug-in loads.
    SetSeed(seed);
    host::Plugin plugin;
    std::string error;
    if (!host::LoadPlugin(o.plugin.empty() ? host::DefaultPluginPath() : o.plugin, plugin, error)) {
        Message(error);
        return kFailed;
    }

    host::Output out;
    if (o.output.empty()) {
        host::OpenStandardOutput(out);
    } else if (!host::OpenFileOutput(o.output, out)) {
        Message(out.error);
        host::UnloadPlugin(plugin);
        return kFailed;
    }

    Progress progress;
    progress.total = count;
    progress.shown =
        count >= kProgressFrom && IsTerminal(2) && (!o.output.empty() || !SameTerminal());

    const host::RunInfo run{kind, seed, count};
    const std::string what = fmt::format(
        "{}, seed {}",
        chosen_class.empty() ? std::string(host::KindName(kind)) : std::string(chosen_class), seed);
    int status = 0;
    host::Stats summary;
    if (!o.stats) host::Write(out, format->begin(run));
    {
        host::Character character;
        for (long long index = 1; index <= count && !out.failed; ++index) {
            try {
                int rolls = 0;
                do {
                    if (rolls == kClassRolls) {
                        Message(fmt::format("no {} in {} rolls for character #{}", chosen_class,
                                            kClassRolls, index));
                        status = kFailed;
                        break;
                    }
                    host::RollCharacter(plugin, kind, bonus_a, bonus_b, character);
                    ++rolls;
                } while (!chosen_class.empty() && host::ClassLabel(character) != chosen_class);
                if (status != 0) break;
                if (o.stats) {
                    host::AddCharacter(summary, character);
                } else {
                    host::Write(out, format->character(character, host::CharacterId{seed, index}));
                }
            } catch (const std::bad_alloc&) {
                Message(
                    fmt::format("out of memory while rolling {} #{}", host::KindName(kind), index));
                status = kOutOfMemory;
                break;
            } catch (const std::exception& e) {
                Message(
                    fmt::format("the plug-in or its rules library failed while rolling {} #{}: {}",
                                host::KindName(kind), index, e.what()));
                status = kFailed;
                break;
            } catch (...) {
                Message(fmt::format("the plug-in or its rules library failed while rolling {} #{}",
                                    host::KindName(kind), index));
                status = kFailed;
                break;
            }
            progress.Update(index);
        }
    }
    progress.Finish();
    host::UnloadPlugin(plugin);

    try {
        if (o.stats) {
            if (status == 0) {
                host::Write(out, o.format.empty() ? host::FormatStats(summary, what)
                                                  : format->stats(summary, kind, what));
            }
        } else {
            host::Write(out, format->end(run));
        }
    } catch (const std::bad_alloc&) {
        Message("out of memory while writing the output");
        return kOutOfMemory;
    }
    // A file is kept only when the whole run went well; standard output keeps every character
    // completed before a failure.
    if (!o.output.empty() && status != 0) {
        host::Discard(out);
        Message(o.output + " is not written");
        return status;
    }
    if (!host::Commit(out)) {
        Message(out.error);
        return kFailed;
    }
    return status;
}
