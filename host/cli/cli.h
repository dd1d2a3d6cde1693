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

#include "host/catalog/kinds.h"

namespace host {

// The name of the variable whose value seeds a run that has no --seed.
constexpr std::string_view kSeedVariable = "VARNSGEN_SEED";

// What to roll and where it goes, every value checked.
struct RunPlan {
    Kind kind = kDefaultKind;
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

    bool operator==(const RunPlan&) const = default;
};

struct ParseResult {
    enum Action { run, print, usage_error } action = run;
    RunPlan plan;      // run: what to do
    std::string text;  // print: the text for standard output (help, version, the classes);
                       // usage_error: the message, one line or more, without the program's name
};

// `arguments` are the program's arguments after its name, in UTF-8; `seed_variable` is
// VARNSGEN_SEED's value, "" where it is not set (an empty value counts as unset). A plain text,
// not an optional one: an optimiser may test the length of an optional that holds nothing
// before its flag, which valgrind rightly reports as a jump on uninitialised bytes.
ParseResult ParseRun(const std::vector<std::string>& arguments, std::string_view seed_variable);

// Every option ParseRun takes, each of its names ("-n", "--count", ...), for the shell
// completions' word list.
std::vector<std::string> OptionNames();

// What an option's value is, as the shell completions offer it.
enum class OptionTakes { nothing, number, path, format, class_name };

struct OptionWord {
    std::string name;  // "-n", "--count", "--help"
    OptionTakes takes;
};

// OptionNames() with what each takes, in --help order.
std::vector<OptionWord> OptionWords();

}  // namespace host
