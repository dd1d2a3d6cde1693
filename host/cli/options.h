// varns-roll's options: one table for both commands (a roll, and `serve`), from which the
// command line is read, --help is written and the shell completions are made. The table and
// the functions are constant and pure; any thread.
#pragma once

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The commands: a roll (no subcommand), `varns-roll serve` and `varns-roll pick`. Bits, so that
// an option can belong to several.
enum Command : unsigned { kRoll = 1, kServe = 2, kPick = 4 };

// What an option takes, which decides its message when the value is missing and what the shell
// completions offer for it.
// `text`: a value that the completions cannot offer (characters to pick, a page's address).
enum class Takes { nothing, number, file, path, format, class_name, card_size, paper, text };

// An option's long name, "--count". GivenOptions is asked by these alone, and only the
// constants of `option` below are made, so a misspelt option does not compile.
struct OptionName {
    std::string_view text;
};

// Every option's name, each once; the table (OptionTable) gives each its row.
namespace option {
inline constexpr OptionName kHelp{"--help"};
inline constexpr OptionName kCount{"--count"};
inline constexpr OptionName kSeed{"--seed"};
inline constexpr OptionName kIndex{"--index"};
inline constexpr OptionName kFormat{"--format"};
inline constexpr OptionName kJson{"--json"};
inline constexpr OptionName kStats{"--stats"};
inline constexpr OptionName kClass{"--class"};
inline constexpr OptionName kListClasses{"--list-classes"};
inline constexpr OptionName kOutput{"--output"};
inline constexpr OptionName kPort{"--port"};
inline constexpr OptionName kPlugin{"--plugin"};
inline constexpr OptionName kRules{"--rules"};
inline constexpr OptionName kPrintRules{"--print-rules"};
inline constexpr OptionName kBonusA{"--bonus-a"};
inline constexpr OptionName kBonusB{"--bonus-b"};
inline constexpr OptionName kJobs{"--jobs"};
inline constexpr OptionName kQueue{"--queue"};
inline constexpr OptionName kTimeout{"--timeout"};
inline constexpr OptionName kMaxHeader{"--max-header"};
inline constexpr OptionName kAllFields{"--all-fields"};
inline constexpr OptionName kGlossary{"--glossary"};
inline constexpr OptionName kNoDetails{"--no-details"};
inline constexpr OptionName kUnique{"--unique"};
inline constexpr OptionName kKeep{"--keep"};
inline constexpr OptionName kCard{"--card"};
inline constexpr OptionName kPaper{"--paper"};
inline constexpr OptionName kServePage{"--serve-page"};
inline constexpr OptionName kQuiet{"--quiet"};
inline constexpr OptionName kVersion{"--version"};
}  // namespace option

struct OptionSpec {
    std::string_view name;        // "--count": an OptionName's text
    std::string_view short_name;  // "-n", or empty
    Takes takes;
    std::string_view value_name;       // "N" in --help; empty for a flag
    std::string_view help;             // its line of --help (wrapped there)
    unsigned commands;                 // the Command bits of the commands that take it
    std::string_view serve_help = {};  // serve's --help line where it differs from `help`

    std::string_view HelpFor(Command command) const {
        return command == kServe && !serve_help.empty() ? serve_help : help;
    }
};

// Every option, in the order --help lists them.
std::span<const OptionSpec> OptionTable();

// The kinds, the words of the first place besides the commands (kCommands,
// host/catalog/commands.h), with a line about each: the default one says so.
struct Word {
    std::string_view word;
    std::string_view about;
};
std::span<const Word> KindWords();

// The options and positional words as given: each option by its long name (a flag's value is
// empty), each positional word in order. Only checked for form: every option known to the
// command, given once, with its value.
struct GivenOptions {
    std::map<std::string_view, std::string> values;
    std::map<std::string_view, std::string> written;  // as the user wrote each: "-o", "--output"
    std::vector<std::string> words;

    bool Has(OptionName name) const { return values.count(name.text) > 0; }
    bool Has(const OptionSpec& option) const { return values.count(option.name) > 0; }
    const std::string& Value(OptionName name) const { return values.at(name.text); }
    const std::string& Written(OptionName name) const { return written.at(name.text); }
    const std::string& Written(const OptionSpec& option) const { return written.at(option.name); }
};

// Reads `arguments` (after the program's name, and after "serve" or "pick" for those): "--name
// VALUE",
// "--name=VALUE", "-n VALUE", "-nVALUE", flags, "--" (every later argument is a word) and
// words. False with `error` (what is wrong, then what to do: an unknown option gets the
// nearest known one) when the form is wrong.
bool ReadOptions(Command command, const std::vector<std::string>& arguments, GivenOptions& given,
                 std::string& error);

// The width of --help's lines, which are wrapped with WrapText (host/formats/sheet.h).
constexpr std::size_t kHelpWidth = 80;

// The options part of --help for `command`: "Options:" and a line for each (its help wrapped
// at kHelpWidth columns, under a column of its own).
std::string OptionsHelp(Command command);

}  // namespace host
