/*
 * Turns a command's arguments into option values and free words, and writes the options part of
 * its help, both from one constant table. Each row of the table carries a bit mask of the commands
 * that take it, so reading, help and spelling suggestions all follow from the row. ReadOptions
 * walks the arguments left to right, looks each option up for the command at hand, and stops at
 * the first error with a message ready to show. Values stay text here: the ranges and defaults in
 * the help strings are wording alone, and checking them falls to whoever reads the values. Apart
 * from the constants, the shared state is one table of kind words, built on first use.
 */
#include "host/cli/options.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "host/catalog/cards.h"
#include "host/catalog/commands.h"
#include "host/catalog/kinds.h"
#include "host/formats/formats.h"
#include "host/formats/sheet.h"
#include "host/view/nearest.h"
#include "host/view/text.h"  // UserText

namespace host {
namespace {

// Commands are single bits, so a row's mask is tested with & against one command or several at
// once. A lookup with kAll asks whether an option exists for some command, whichever one is
// running.
constexpr unsigned kAll = kRoll | kServe | kPick;
constexpr unsigned kWrites = kRoll | kPick;  // the commands that write characters

// The options in the order --help lists them (each command lists its own).
constexpr OptionSpec kOptions[] = {
    {option::kHelp.text, "-h", Takes::nothing, "", "Print this help and stop", kAll},
    {option::kCount.text, "-n", Takes::number, "N",
     "How many characters (default 1; --stats: 1000)", kRoll},
    {option::kSeed.text, "", Takes::number, "S", "The run's seed, 0 to 4294967295 (see Seeds)",
     kRoll},
    {option::kIndex.text, "", Takes::number, "K", "Print only character #K of the seed", kRoll},
    {option::kFormat.text, "", Takes::format, "FORMAT",
     "Output format (default sheet; see Formats)", kWrites},
    {option::kJson.text, "", Takes::nothing, "", "Short for --format json", kWrites},
    {option::kStats.text, "", Takes::nothing, "", "A summary of the run instead of each one",
     kRoll},
    {option::kClass.text, "", Takes::class_name, "NAME",
     "monster: only this class; a title or a word of one", kRoll},
    {option::kNoDetails.text, "", Takes::nothing, "",
     "Without the details (appearance, manner, ...)", kWrites},
    {option::kUnique.text, "", Takes::text, "WHAT",
     "A set without repeats: name, or class (monsters); counted in #K", kRoll},
    {option::kListClasses.text, "", Takes::nothing, "", "Print the monster class titles and stop",
     kRoll},
    {option::kOutput.text, "-o", Takes::file, "FILE", "Write to FILE (- for standard output)",
     kWrites},
    {option::kPort.text, "", Takes::number, "N",
     "Port to listen on, 0 for a free one (default 8765)", kServe},
    {option::kPlugin.text, "", Takes::path, "PATH", "The plug-in to load (default: see below)",
     kAll, "The plug-in every roll loads (default: as varns-roll finds it)"},
    {option::kRules.text, "", Takes::file, "FILE",
     "Roll with the labels and tables of a rules file", kAll,
     "The rules file every roll takes, read and checked once at start-up"},
    {option::kPrintRules.text, "", Takes::nothing, "",
     "Print the built-in rules as a file and stop", kRoll},
    {option::kBonusA.text, "", Takes::number, "N", "The host input bonus_input_a (default 0)",
     kRoll},
    {option::kBonusB.text, "", Takes::number, "N", "The host input bonus_input_b (default 0)",
     kRoll},
    {option::kJobs.text, "", Takes::number, "N",
     "Rolls at once, 1 to 1024 (default: the CPUs it may use)", kServe},
    {option::kQueue.text, "", Takes::number, "N",
     "Requests that may wait for a roll, 0 to 100000; past them 503 (default 64)", kServe},
    {option::kTimeout.text, "", Takes::number, "S",
     "Seconds a request may take, 1 to 3600; then its roll is ended, 504 (default 10)", kServe},
    {option::kMaxHeader.text, "", Takes::number, "BYTES",
     "Bytes of request line and headers, 1024 to 1048576; past them 414 or 431 (default 8192)",
     kServe},
    {option::kAllFields.text, "", Takes::nothing, "",
     "Show every number of the kind as a grid, zeros and all, not a stat block", kWrites},
    {option::kGlossary.text, "", Takes::nothing, "", "sheet: end with what each label shown means",
     kWrites},
    {option::kKeep.text, "", Takes::text, "PICKS",
     "Write these picks first; the run skips them (see Pick)", kRoll},
    {option::kCard.text, "", Takes::card_size, "SIZE",
     "html: print on poker, index3x5 or index4x6 cards, several a page (default flow)", kWrites},
    {option::kPaper.text, "", Takes::paper, "PAPER",
     "html: the paper to print on, a4 or letter (sized cards: a4 by default)", kWrites},
    {option::kServePage.text, "", Takes::text, "ADDRESS",
     "html: as varns-roll serve's page at ADDRESS", kWrites},
    {option::kQuiet.text, "-q", Takes::nothing, "",
     "No notices or progress; errors are still shown", kAll,
     "No notices of the rules file at start-up; errors are still shown"},
    {option::kVersion.text, "", Takes::nothing, "", "Print the version and stop", kRoll},
};

// The catalog's kinds, the default one said so.
struct KindWordTable {
    std::array<std::string, kKindRows.size()> about;
    std::array<Word, kKindRows.size()> words;
};

// The function-local static is built on the first call and never changes after it; the language
// makes concurrent first callers wait for that one build.
const KindWordTable& KindWordsMade() {
    static const KindWordTable table = [] {
        KindWordTable t;
        for (std::size_t i = 0; i < kKindRows.size(); ++i) {
            // The mark is derived from kDefaultKind, so changing the default kind moves ", the
            // default" to the right row with no edit to the catalog's texts.
            t.about[i] = std::string(kKindRows[i].about) +
                         (kKindRows[i].kind == kDefaultKind ? ", the default" : "");
            t.words[i] = {kKindRows[i].name, t.about[i]};
        }
        return t;
    }();
    return table;
}

constexpr std::size_t kHelpColumn = 26;  // where an option's help starts

// "varns-roll", "varns-roll serve", "varns-roll pick": how messages name `command`.
std::string CommandName(Command command) {
    // Expects one command, not a mask of several: whatever is neither serve nor pick is named as
    // the plain roll.
    if (command == kServe) return fmt::format("varns-roll {}", kServeCommand);
    if (command == kPick) return fmt::format("varns-roll {}", kPickCommand);
    return "varns-roll";
}

// Matches a long or short name exactly, case included, so the caller must first cut off an
// attached value. A null result means that none of `commands` takes the name, though another
// command may; UnknownOption repeats the search with kAll to tell the two apart. The pointer leads
// into the constant table and stays valid.
const OptionSpec* Find(std::string_view name, unsigned commands) {
    for (const OptionSpec& option : kOptions) {
        // The test for an empty short name keeps an empty `name` from matching the rows that have
        // no short form.
        if ((option.commands & commands) != 0 &&
            (option.name == name || (!option.short_name.empty() && option.short_name == name))) {
            return &option;
        }
    }
    return nullptr;
}

// What a missing value should have been, for its message.
std::string Wanted(const OptionSpec& option) {
    // With no default case, a compiler can warn when a new Takes value is left out. ReadOptions
    // asks this only for options that take a value.
    switch (option.takes) {
        case Takes::number:
            return "a number";
        case Takes::file:
            return "a file name";
        case Takes::path:
            return "a path";
        case Takes::format:
            return "a format (" + FormatNames(", ") + ")";
        case Takes::class_name:
            return "a class, a title or a word of one (see --list-classes)";
        case Takes::card_size:
            return "a card size (" + NameChoices(kCardSizes) + ")";
        case Takes::paper:
            return "a paper (" + NameChoices(kPapers) + ")";
        case Takes::text:
            return "a value";
        case Takes::nothing:
            break;
    }
    return "nothing";
}

// An argument that is an option rather than a value: "--word" or one of the short names.
bool LooksLikeOption(std::string_view argument) {
    // Known or not, a "--word" is never taken as the value of the option before it, so "--output
    // --jsn" reports a missing file name. A value that does start with two dashes has to be
    // attached: "--output=--odd".
    if (argument.size() > 2 && argument.substr(0, 2) == "--") return true;
    // Only a short name in the table counts, whichever command it belongs to. "-5" is none, so "-n
    // -5" passes "-5" on as the value and negative numbers need no "=", while "-n -q" is a missing
    // value.
    return argument.size() == 2 && argument[0] == '-' && Find(argument, kAll) != nullptr;
}

// The message for an option `command` does not take: the other command's, or a typo.
std::string UnknownOption(Command command, std::string_view written) {
    const std::string_view given = written.substr(0, written.find('='));
    const std::string name = UserText(given);
    const std::string here = CommandName(command);
    // This has to come before the general case, which for pick would call every known option one
    // of a roll, even serve's --port.
    if (Find(name, kAll) != nullptr && command == kPick) {
        return fmt::format(
            "{} takes no {}: each character names its own kind, seed and index (see {} --help)",
            here, name, here);
    }
    if (const OptionSpec* other = Find(name, kAll)) {
        // Here the option is taken to be serve's, which holds because each row that lacks kRoll is
        // marked kServe alone. A row for pick alone would get the wrong advice. The example in the
        // message also relies on those rows having a value name, as in "varns-roll serve --port
        // N".
        if (command == kRoll) {
            return fmt::format("{} is an option of {}, not of a roll: put {} first ({} {} {})",
                               name, CommandName(kServe), kServeCommand, CommandName(kServe),
                               other->name, other->value_name);
        }
        return fmt::format("{} takes no {}: it is an option of a roll (see {} --help)", here, name,
                           here);
    }
    // Suggestions come only from the options this command takes, without their dashes, so the
    // advice given can be followed.
    std::vector<std::string_view> names;
    for (const OptionSpec& option : kOptions) {
        if ((option.commands & command) != 0) names.push_back(option.name.substr(2));
    }
    // For a text of dashes alone, such as "---", find_first_not_of returns npos, and substr would
    // throw on it; the min turns that into an empty `bare`.
    const std::string_view bare =
        given.substr(std::min(given.find_first_not_of('-'), given.size()));
    // A single letter is too little to guess from, so "-x" gets the pointer to --help instead.
    if (bare.size() >= 2) {
        if (auto nearest = NearestWord(bare, names)) {
            return fmt::format("unknown option {}: did you mean --{}?", name, *nearest);
        }
    }
    return fmt::format("unknown option {}: see {} --help for the options", name, here);
}

}  // namespace

// The span covers a constant array, so it stays valid for the whole run, in the order of the help.
std::span<const OptionSpec> OptionTable() {
    return kOptions;
}

std::span<const Word> KindWords() {
    return KindWordsMade().words;
}

// Adds to `given` without clearing it first. On false, `error` holds the message and `given` still
// holds what was read before the bad argument, so it should not be used as a full result.
bool ReadOptions(Command command, const std::vector<std::string>& arguments, GivenOptions& given,
                 std::string& error) {
    bool only_words = false;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        const bool is_long = argument.size() > 2 && argument.starts_with("--");
        // A lone "-" is too short to be an option and becomes a word, or a value as in "-o -".
        // "-n5" counts as short, and so does "-5", which is then refused as unknown unless it
        // follows an option as its value.
        const bool is_short =
            !is_long && argument.size() >= 2 && argument[0] == '-' && argument != "--";
        // `only_words` is tested first, so after the first "--" everything is a word, a second
        // "--" included.
        if (only_words || (!is_long && !is_short && argument != "--")) {
            given.words.push_back(argument);
            continue;
        }
        if (argument == "--") {
            only_words = true;
            continue;
        }
        // The option's name, and its value where it is attached ("--name=V", "-nV").
        const std::size_t split = is_long ? argument.find('=') : 2;
        // For "--count=5" the split is 7 and the name "--count"; for "-n5" it is 2 and the name
        // "-n". Without an "=" the split is npos, and substr then keeps the whole argument.
        const std::string name = argument.substr(0, split);
        const OptionSpec* option = Find(name, command);
        if (option == nullptr) {
            error = UnknownOption(command, argument);
            return false;
        }
        // True for "--count=" as well, where 7 is less than 8: the value is then attached but
        // empty, and is stored as such rather than taken from the next argument.
        const bool attached = split < argument.size();
        std::string value;
        if (option->takes == Takes::nothing) {
            // Short flags can't be joined: in "-qh" the "h" counts as a value attached to -q and
            // is refused.
            if (attached) {
                error = fmt::format("{} takes no value: give it as {} alone", name, name);
                return false;
            }
        } else if (attached) {
            // A long option skips its "="; a short one has no separator, so "-n=5" gives the value
            // "=5".
            value = argument.substr(is_long ? split + 1 : split);
        } else if (at + 1 < arguments.size() && !LooksLikeOption(arguments[at + 1])) {
            // Moving `at` on here uses up the value, so the loop does not read it again as a word.
            value = arguments[++at];
        } else {
            error = fmt::format("{} needs {} after it: give {} {}", name, Wanted(*option), name,
                                option->value_name);
            return false;
        }
        const bool repeated = given.Has(*option);
        // Repeating a flag changes nothing and is allowed. A value given twice is refused, even
        // across spellings: "-n 3 --count 4" fails with both 3 and 4 in the message.
        if (repeated && option->takes != Takes::nothing) {
            error = fmt::format("{} is given twice ({} and {}): give it once", name,
                                UserText(given.values.at(option->name)), UserText(value));
            return false;
        }
        // The long name is the key for both spellings, which is what lets a repeat be noticed,
        // while `written` keeps the one the user typed. A flag is stored with an empty value, so
        // its presence shows in the entry, not in the text.
        given.values[option->name] = std::move(value);
        given.written[option->name] = name;
    }
    return true;
}

std::string OptionsHelp(Command command) {
    std::string help = "Options:\n";
    const std::string indent(kHelpColumn, ' ');
    for (const OptionSpec& option : kOptions) {
        // Rows of other commands are skipped, so each command's help lists just what ReadOptions
        // accepts for it.
        if ((option.commands & command) == 0) continue;
        // "-n, --count N", or "    --seed S" under the long names of those with a short one.
        const std::string names =
            fmt::format("{:>2}{}{}{}{}", option.short_name, option.short_name.empty() ? "  " : ", ",
                        option.name, option.value_name.empty() ? "" : " ", option.value_name);
        // Two spaces of margin and at least one before the help text must fit in 26 columns, so
        // names of up to 23 characters share the line. "    --serve-page ADDRESS" has 24 and gets
        // a line of its own, with 26 spaces on the next. Either way the last line ends at
        // kHelpColumn, the position WrapAfter is given.
        const std::string line = names.size() + 3 > kHelpColumn
                                     ? fmt::format("  {}\n{:{}}", names, "", kHelpColumn)
                                     : fmt::format("  {:<{}}", names, kHelpColumn - 2);
        help += line;
        WrapAfter(help, option.HelpFor(command), kHelpColumn, indent, kHelpColumn, kHelpWidth);
    }
    return help;
}

}  // namespace host
