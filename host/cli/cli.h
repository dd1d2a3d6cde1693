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

#include "host/catalog/cards.h"
#include "host/catalog/kinds.h"
#include "host/cli/pick.h"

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
    // --class as given, where it names no built-in class and a rules file may give the class a
    // title of its own: the run finds the class once the file is read.
    std::string class_name;
    // --list-classes --rules FILE: print the class titles with the file's own for them, and stop.
    bool list_classes = false;
    std::string output;  // -o FILE, empty for standard output
    std::string plugin;  // --plugin, empty for the default path
    std::string rules;   // --rules FILE, empty for the built-in rules
    int bonus_a = 0;
    int bonus_b = 0;
    bool quiet = false;       // --quiet: no notices, no progress
    bool all_fields = false;  // --all-fields: every number of the kind, as grids
    bool glossary = false;    // --glossary: the sheet ends with what each label means
    bool details = true;      // the characters' details; --no-details: none
    std::string unique;       // --unique: "name" or "class" (monsters), each once; "" for none
    // `pick`, or --keep: these characters first, each rolled alone from its seed; the run's own
    // `count` then skips them. `pick` rolls no others (count 0).
    std::vector<Pick> picks;
    // `table NAME`: roll this table alone, `count` results (or result `index`), instead of
    // characters.
    std::string table;
    std::string serve_page;  // --serve-page: the address whose page the html format writes
    CardSize card = kDefaultCardSize;  // --card: the html cards' size
    std::optional<Paper> paper;        // --paper: the paper they print on

    bool operator==(const RunPlan&) const = default;
};

struct ParseResult {
    enum Action { run, print, usage_error } action = run;
    RunPlan plan;      // run: what to do; print: plan.output is where the text goes
    std::string text;  // print: the text to write (help, version, the classes, the rules);
                       // usage_error: the message, one line or more, without the program's name
};

// `arguments` are the program's arguments after its name, in UTF-8; `seed_variable` is
// VARNSGEN_SEED's value, "" where it is not set (an empty value counts as unset). A first
// argument "pick" names the characters to write (`varns-roll pick monster:7:3 human:11:1`),
// which take only the options of where and how to write them. A plain text,
// not an optional one: an optimiser may test the length of an optional that holds nothing
// before its flag, which valgrind rightly reports as a jump on uninitialised bytes.
ParseResult ParseRun(const std::vector<std::string>& arguments, std::string_view seed_variable);

// What `varns-roll serve` is to do, every value checked. Its defaults are serve's.
struct ServePlan {
    std::uint16_t port = 8765;      // 0: a free one
    std::optional<unsigned> jobs;   // none: the CPUs the server may use
    unsigned queue = 64;            // requests that may wait for a roll
    unsigned timeout_seconds = 10;  // a request's time, from its arrival
    unsigned max_header = 8192;     // bytes of request line and headers
    std::string plugin;             // --plugin, empty for the default path
    std::string rules;              // --rules FILE, empty for the built-in rules
    bool quiet = false;             // --quiet: no notices

    bool operator==(const ServePlan&) const = default;
};

struct ServeParseResult {
    enum Action { serve, print, usage_error } action = serve;
    ServePlan plan;    // serve: what to do
    std::string text;  // print: the help for standard output; usage_error: the message
};

// Whether the first argument `argument` names the subcommand `command` (in any case, as kinds).
bool IsCommand(std::string_view argument, std::string_view command);

// `arguments` are those after "serve", in UTF-8.
ServeParseResult ParseServe(const std::vector<std::string>& arguments);

}  // namespace host
