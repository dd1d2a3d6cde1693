// varns-roll's command line: the arguments turned into a plain run plan. ParseRun is a pure
// function of its inputs (the arguments and the value of VARNSGEN_SEED, which the caller reads
// from the environment); every usage check lives here, so the run can trust its plan. Any
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/cli/pick.h"
#include "host/view/kind.h"

namespace host {

// The name of the variable whose value seeds a run that has no --seed.
constexpr std::string_view kSeedVariable = "VARNSGEN_SEED";

// What to roll and where it goes, every value checked.
struct RunPlan {
    Kind kind = Kind::monster;
    long long count = 1;                // characters to write (--stats: to count)
    std::optional<std::uint32_t> seed;  // --seed or VARNSGEN_SEED; none: the run draws one
    long long index = 0;                // --index: only the index-th roll; 0 for every one
    std::string format = "sheet";       // a name from host/formats/format.h
    bool stats = false;                 // the summary in `format`'s summary form
    std::string class_title;            // --class: one of MonsterClassTitles(), or empty
    std::string output;                 // -o FILE, empty for standard output
    std::string plugin;                 // --plugin, empty for the default path
    std::string rules;                  // --rules FILE, empty for the built-in rules
    int bonus_a = 0;
    int bonus_b = 0;
    // `pick`, or --keep: these characters first, each rolled alone from its seed; the run's own
    // `count` then skips them. `pick` rolls no others (count 0).
    std::vector<Pick> picks;
    std::string serve_page;  // --serve-page: the address whose page the html format writes

    bool operator==(const RunPlan&) const = default;
};

struct ParseResult {
    enum Action { run, print, usage_error } action = run;
    RunPlan plan;      // run: what to do
    std::string text;  // print: the text for standard output (help, version, the classes);
                       // usage_error: the message, one line or more, without the program's name
};

// `arguments` are the program's arguments after its name, in UTF-8; `seed_variable` is
// VARNSGEN_SEED's value, or none where it is not set. A first argument "pick" names the
// characters to write (`varns-roll pick monster:7:3 human:11:1`), which take only the options
// of where and how to write them.
ParseResult ParseRun(const std::vector<std::string>& arguments,
                     std::optional<std::string_view> seed_variable);

// Every option ParseRun takes, each of its names ("-n", "--count", ...), for the shell
// completions' word list.
std::vector<std::string> OptionNames();

}  // namespace host
