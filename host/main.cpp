// varns-roll: rolls characters with the varnsgen plug-in through its binary interface, as the
// real host does, and prints them as character sheets, JSON Lines or a statistical summary.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>

#if defined(_WIN32)
#include <io.h>
#define VARNS_ISATTY(fd) _isatty(fd)
#else
#include <unistd.h>
#define VARNS_ISATTY(fd) isatty(fd)
#endif

#include "host/character.h"
#include "host/platform.h"
#include "host/plugin.h"
#include "host/record_json.h"
#include "host/sheet.h"
#include "host/stats.h"

namespace {

constexpr long long kDefaultStatsCount = 1000;
constexpr long long kProgressFrom = 2000;  // runs at least this long show progress

// Progress on stderr, only where stderr is a terminal.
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

}  // namespace

int main(int argc, char** argv) {
    host::UseUtf8Console();
    const host::Arguments arguments = host::Utf8Arguments(argc, argv);
    CLI::App app{"Rolls characters with the varnsgen plug-in and prints them."};
    app.footer(
        "Kinds: human (a simple human), predator (a random predator), monster (a random "
        "intelligent monster).");

    std::string kind_name = "monster";
    long long count = 1;
    bool json = false;
    bool stats = false;
    std::string plugin_path;
    int bonus_a = 0;
    int bonus_b = 0;

    app.add_option("kind", kind_name, "What to roll: human, predator or monster")
        ->check(CLI::IsMember({"human", "predator", "monster"}))
        ->capture_default_str();
    CLI::Option* count_option =
        app.add_option("-n,--count", count, "How many characters to roll (--stats: default 1000)")
            ->check(CLI::Range(1LL, 100000000LL))
            ->capture_default_str();
    CLI::Option* json_option =
        app.add_flag("--json", json, "One JSON object per character (JSON Lines)");
    app.add_flag("--stats", stats, "A summary of the characters instead of their sheets")
        ->excludes(json_option);
    app.add_option("--plugin", plugin_path, "The plug-in to load (default: beside varns-roll)");
    app.add_option("--bonus-a", bonus_a, "The host input bonus_input_a")->capture_default_str();
    app.add_option("--bonus-b", bonus_b, "The host input bonus_input_b")->capture_default_str();
    CLI11_PARSE(app, arguments.count(), arguments.values());

    const host::Kind kind = kind_name == "human"      ? host::Kind::human
                            : kind_name == "predator" ? host::Kind::predator
                                                      : host::Kind::monster;
    if (stats && count_option->count() == 0) count = kDefaultStatsCount;
    if (plugin_path.empty()) plugin_path = host::DefaultPluginPath();

    host::Plugin plugin;
    std::string error;
    if (!host::LoadPlugin(plugin_path, plugin, error)) {
        std::cerr << "varns-roll: " << error << '\n';
        return 1;
    }

    Progress progress;
    progress.total = count;
    progress.shown = count >= kProgressFrom && VARNS_ISATTY(2);

    int status = 0;
    host::Stats summary;
    try {
        host::Character character;
        for (long long i = 0; i < count; ++i) {
            host::RollCharacter(plugin, kind, bonus_a, bonus_b, character);
            if (stats) {
                host::AddCharacter(summary, character);
            } else if (json) {
                std::cout << host::JsonLine(host::CharacterJson(character)) << '\n';
            } else {
                if (i > 0) std::cout << '\n';
                std::cout << host::FormatSheet(character);
            }
            progress.Update(i + 1);
        }
    } catch (const std::bad_alloc&) {
        std::cerr << "varns-roll: out of memory while rolling a " << kind_name << '\n';
        status = 3;
    }
    progress.Finish();
    if (status == 0 && stats) std::cout << host::FormatStats(summary, kind_name);
    std::cout.flush();
    host::UnloadPlugin(plugin);
    if (!std::cout) {
        std::cerr << "varns-roll: could not write the output\n";
        return 1;
    }
    return status;
}
