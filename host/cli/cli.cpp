/*
 * Turns argument lists into plans: ParseRun for rolls, pick and table, ParseServe for the server.
 * ReadOptions first sorts the arguments into words and options by the command's own set; a plan
 * maker then checks values and combinations, and throws UsageError at the first that does not fit.
 * The two entry points catch it and return its message as a usage error. Nothing is rolled here,
 * and help or version text comes back as a print result. The order of the steps matters, because
 * later checks read the kind, index, stats and format that earlier ones put in the plan.
 */
#include "host/cli/cli.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "host/catalog/classes.h"
#include "host/catalog/commands.h"
#include "host/catalog/words.h"
#include "host/cli/decimal.h"
#include "host/cli/options.h"
#include "host/formats/formats.h"
#include "host/formats/sheet.h"
#include "host/formats/table_results.h"
#include "host/rules/rules.h"
#include "host/view/nearest.h"
#include "host/view/text.h"  // UserText

#ifndef VARNS_VERSION
#error "VARNS_VERSION is the project's version, defined by the build"
#endif

namespace host {
namespace {

// Used when --stats comes without a count; a given count replaces it, and a run without --stats
// keeps RunPlan's own default.
constexpr long long kDefaultStatsCount = 1000;

// Thrown by the helpers below at any depth. ParseRun and ParseServe turn it into a result, so it
// must not be thrown outside their try blocks.
struct UsageError {
    std::string message;
};

// ParseDecimal, with its message as a usage error.
template <typename Int>
Int Decimal(std::string_view what, const std::string& text, Int low, Int high) {
    Int value{};
    std::string error;
    // The range is added only when the message ends in these exact words, so a change to
    // ParseDecimal's wording would silently drop the hint. For a port that is not a number the
    // message ends "; give one from 0 to 65535".
    if (!ParseDecimal(what, text, low, high, value, error)) {
        if (error.ends_with("not a decimal number")) {
            error += fmt::format("; give one from {} to {}", low, high);
        }
        throw UsageError{error};
    }
    return value;
}

// Each title starts with a line break and an indent, so callers put the list directly after a
// colon, and an empty list adds nothing.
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

std::string Footer() {
    // The formats and kinds come from their catalogs, so a new row shows up here by itself. The
    // literal text further down, exit statuses included, has to be kept in step by hand.
    std::string formats, kinds;
    // Names are padded to ten columns; one of ten characters or more would run straight into its
    // summary.
    for (const FormatEntry& format : Formats())
        formats += fmt::format("  {:<10}{}\n", format.name, format.summary);
    for (const Word& kind : KindWords()) {
        kinds += fmt::format("{}{} ({})", kinds.empty() ? "" : ", ", kind.word, kind.about);
    }
    std::string footer;
    WrapText(footer, kinds + ".", "Kinds: ", "", kHelpWidth);
    return footer +
           "\n"
           "Seeds: a run rolls one seed's stream, and each output names a character by\n"
           "its place in it, \"seed S, #K\" (the K-th roll, whatever --class kept), so\n"
           "--seed S --index K prints that character again. Without --seed the seed is\n"
           "VARNSGEN_SEED from the environment (0 to 4294967295; empty counts as unset),\n"
           "else a random one.\n\n"
           "Formats:\n" +
           formats + "--stats takes --format too: " + FormatNames(", ", /*summaries_only=*/true) +
           " (sheet is the text summary).\n\n"
           "The plug-in is looked for beside varns-roll, then in ../lib/varnsgen.\n\n"
           "Rules: --rules FILE rolls with the labels and tables of a TOML rules file,\n"
           "checked whole before the first roll; --print-rules writes the built-in ones\n"
           "as a file to start from.\n\n"
           "Details: each character has details (appearance, manner, ...) from detail\n"
           "tables of varns-roll's own, after its notes; --no-details leaves them out.\n"
           "varns-roll table NAME rolls one table alone (varns-roll table --help).\n\n"
           "Pick: varns-roll pick KIND:SEED:INDEX[:A:B]... writes those characters, each\n"
           "rolled from its own seed (A and B: the bonus inputs); --keep \"PICKS\" writes\n"
           "them before a run's own.\n\n"
           "In a browser: varns-roll serve [--port N] [--rules FILE] [--plugin PATH]\n"
           "serves a form, the cards and the summary on this machine (serve --help).\n\n"
           "Examples:\n"
           "  varns-roll monster --class sorcerer --seed 7 --format markdown\n"
           "  varns-roll human -n 100 --format csv -o humans.csv\n"
           "  varns-roll --seed 3 --index 2\n\n"
           "Exit status: 0 done; 1 plug-in, rules library or output failure; 2 usage error\n"
           "or a rules file that cannot be used; 3 out of memory; 128 + N when signal N\n"
           "ends it.\n";
}

std::string RollHelp() {
    return "Rolls characters with the varnsgen plug-in and prints them as character sheets,\n"
           "Markdown, JSON Lines, CSV, printable HTML cards or a summary.\n\n"
           "Usage: varns-roll [KIND] [OPTIONS]\n"
           "       varns-roll pick KIND:SEED:INDEX[:A:B]... [OPTIONS]\n"
           "       varns-roll table NAME [OPTIONS]\n"
           "       varns-roll serve [OPTIONS]\n\n" +
           OptionsHelp(kRoll) + "\n" + Footer();
}

std::string ServeHelp() {
    std::string help = "Usage: varns-roll serve [OPTIONS]\n\n";
    WrapText(help,
             "Serves pages on this machine's loopback addresses (127.0.0.1 and ::1) where a "
             "browser rolls characters, links to each one and prints their cards. Every "
             "request is rolled by a varns-roll of its own with an explicit seed. Runs until "
             "Ctrl-C (SIGINT) or SIGTERM.",
             "", "", kHelpWidth);
    return help + "\n" + OptionsHelp(kServe) +
           "\nExit status: 0 after a clean stop; 1 when it cannot start (the port, the\n"
           "plug-in); 2 usage error or a rules file that cannot be used.\n";
}

std::string PickHelp() {
    const std::string about =
        "Writes the characters named, in order, as one run's output: each is character #INDEX "
        "of seed SEED rolled as KIND (" +
        KindChoices() +
        "), with the bonus inputs A and B where they are given, exactly as that seed's run rolls "
        "it. The same texts name the characters of varns-roll serve's sets.";
    std::string help = "Usage: varns-roll pick KIND:SEED:INDEX[:A:B]... [OPTIONS]\n\n";
    WrapText(help, about, "", "", kHelpWidth);
    return help + "\n" + OptionsHelp(kPick) +
           "\nFormats, the plug-in and the rules: see varns-roll --help.\n\nExample:\n"
           "  varns-roll pick monster:7:3 human:11:1 --format csv\n";
}

// The value of option `name`, or an empty text where it was not given.
const std::string& ValueOf(const GivenOptions& o, OptionName name) {
    // The function returns a reference, so the empty text must outlive the call. An option given
    // with an empty value looks the same here as one not given, which is why Path asks Has as
    // well.
    static const std::string none;
    return o.Has(name) ? o.Value(name) : none;
}

Kind ParseKind(const GivenOptions& o) {
    // The checks go from the most specific message to the most general: a misplaced command, too
    // many words, a known kind, a near miss, then the whole choice.
    if (o.words.empty()) return kDefaultKind;
    const std::string& word = o.words.front();
    for (const CommandRow& command : kCommands) {
        // ParseRun recognises pick and table only as the very first argument. With an option in
        // front, as in "varns-roll --seed 3 pick monster:7:3", the command arrives here as a word;
        // testing it before the word count gives advice on its place and not a complaint about two
        // kinds.
        if (IsCommand(word, command.name)) {
            throw UsageError{
                fmt::format("{} is a command: put it first, as in varns-roll {} --help",
                            command.name, command.name)};
        }
    }
    if (o.words.size() > 1) {
        throw UsageError{fmt::format("a run rolls one kind, not '{}' and '{}': give one of them",
                                     UserText(o.words[0]), UserText(o.words[1]))};
    }
    // FindKind compares exactly, so folding the word first is what lets "Monster" pass.
    if (const std::optional<Kind> kind = FindKind(AsciiLower(word))) return *kind;
    // Commands join the kinds as candidates, so a mistyped command can be suggested too and is not
    // measured against kinds alone.
    std::vector<std::string_view> words;
    for (const Word& kind : KindWords())
        words.push_back(kind.word);
    for (const CommandRow& command : kCommands)
        words.push_back(command.name);
    if (auto nearest = NearestWord(word, words)) {
        throw UsageError{
            fmt::format("unknown kind '{}': did you mean {}?", UserText(word), *nearest)};
    }
    std::string commands;
    for (const CommandRow& command : kCommands)
        commands += fmt::format("{}{}", commands.empty() ? "" : ", ", command.name);
    throw UsageError{"unknown kind '" + UserText(word) + "': choose " + KindChoices() +
                     ", or the command " + commands};
}

// The options that print and stop take nothing that a run would: each would change nothing.
void CheckAlone(const GivenOptions& o, OptionName alone, std::string_view does,
                std::initializer_list<OptionName> allowed) {
    // The kind is refused like an option would be: "varns-roll human --version" is told that the
    // kind 'human' changes nothing.
    if (!o.words.empty()) {
        throw UsageError{fmt::format("{} {}: the kind '{}' changes nothing; drop it", alone.text,
                                     does, UserText(o.words.front()))};
    }
    // Walking the whole option table means that an option added later is refused here until a
    // caller lists it in `allowed`. Names are compared by their text, the one thing that a table
    // row and an OptionName share here.
    for (const OptionSpec& spec : OptionTable()) {
        if (spec.name == alone.text || !o.Has(spec)) continue;
        if (std::any_of(allowed.begin(), allowed.end(),
                        [&](OptionName name) { return name.text == spec.name; }))
            continue;
        throw UsageError{
            fmt::format("{} {}: {} changes nothing; drop it", alone.text, does, o.Written(spec))};
    }
}

std::uint32_t ParseSeed(const GivenOptions& o, std::string_view variable, bool& given) {
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    // Zero is a valid seed, so the return value alone cannot say that none was given; `given`
    // does, and it is cleared only when neither source has one. A seed option wins and returns
    // before the environment's value is looked at, so a malformed variable cannot fail such a run.
    given = true;
    if (o.Has(option::kSeed))
        return Decimal<std::uint32_t>(option::kSeed.text, o.Value(option::kSeed), 0, kMax);
    if (!variable.empty()) {
        try {
            return Decimal<std::uint32_t>(kSeedVariable, std::string(variable), 0, kMax);
        } catch (const UsageError& e) {
            // The user may have typed no seed at all, so the message is thrown again with its
            // source added.
            throw UsageError{e.message + " (in the environment; unset it or give a seed)"};
        }
    }
    given = false;
    return 0;
}

// The format asked for: --format (any case) or --json; the summary needs a summary form.
std::string ParseFormat(const GivenOptions& o) {
    // --json and the default return before the lookup below. Both "json" and "sheet" must
    // therefore stay names of real formats, and ones with a summary form, since --stats is not
    // checked against them here.
    const bool format_given = o.Has(option::kFormat);
    const bool json = o.Has(option::kJson);
    const bool stats = o.Has(option::kStats);
    if (json && format_given)
        throw UsageError{"--json is short for --format json: give one of them"};
    if (json) return "json";
    if (!format_given) return "sheet";
    const std::string& given = o.Value(option::kFormat);
    if (given.empty()) throw UsageError{"--format needs a format name, not an empty value"};
    // The lookup and the returned name use lower case, so "CSV" gives "csv" and later comparisons
    // such as the one with "html" can be exact. Messages about an unknown name quote what was
    // typed.
    const std::string name = AsciiLower(given);
    const FormatEntry* format = FindFormat(name);
    if (format == nullptr) {
        std::vector<std::string_view> names;
        for (const FormatEntry& entry : Formats())
            names.emplace_back(entry.name);
        if (auto nearest = NearestWord(name, names)) {
            throw UsageError{
                fmt::format("unknown format '{}': did you mean {}?", UserText(given), *nearest)};
        }
        throw UsageError{"unknown format '" + UserText(given) + "': choose " + FormatNames("|")};
    }
    if (stats && format->summary_form == nullptr) {
        throw UsageError{"--stats --format " + name + ": the summary has no " + name +
                         " form; choose " + FormatNames(", ", /*summaries_only=*/true)};
    }
    return name;
}

std::string ParseClass(const std::string& name, Kind kind) {
    // The kind is tested before the name, so a human run with a misspelt class is told that humans
    // take no class and not that the name is unknown.
    if (kind != Kind::monster) {
        throw UsageError{
            fmt::format("--class chooses a monster class, not a {}; drop --class "
                        "or roll monster; the classes:{}",
                        KindName(kind), AllTitles())};
    }
    const ClassMatch match = FindMonsterClass(name);
    if (match.result == ClassMatch::ambiguous) {
        throw UsageError{
            fmt::format("--class '{}' names more than one of the classes; give "
                        "more of the title:{}",
                        UserText(name), TitleList(match.titles))};
    }
    if (match.result == ClassMatch::unknown) {
        // Each of these words stands in exactly one title. Looking the nearest one up again
        // therefore finds a class, and front() has a title to show.
        const std::vector<std::string> words = ClassWords();
        if (auto nearest = NearestWord(name, words)) {
            throw UsageError{
                fmt::format("--class '{}' names none of the classes: did you mean "
                            "{} ({})?",
                            UserText(name), *nearest, FindMonsterClass(*nearest).titles.front())};
        }
        throw UsageError{
            fmt::format("--class '{}' names none of the classes:{}", UserText(name), AllTitles())};
    }
    // A found match holds one title, in its built-in spelling, so the plan does not depend on how
    // the user typed it.
    return std::string(match.titles.front());
}

// A path option's value, which may not be empty.
std::string Path(const GivenOptions& o, OptionName name, std::string_view what) {
    // An empty result always means that the option was absent, because an empty value is refused.
    // ParseWriting relies on this when it tests plan.rules for a rules file.
    const std::string& value = ValueOf(o, name);
    if (o.Has(name) && value.empty()) {
        throw UsageError{fmt::format("{} needs {}, not an empty value", o.Written(name), what)};
    }
    return value;
}

// The row of a catalog table of names (kCardSizes, kPapers) that `option`'s value names; a
// usage error with the nearest name otherwise.
template <typename Value, typename Rows>
Value Choose(const GivenOptions& o, OptionName option, std::string_view what, const Rows& rows,
             std::optional<Value> (*find)(std::string_view)) {
    // `find` alone decides what is accepted, while `rows` feeds the suggestion and the list of
    // choices. Both must cover the same table, or a message could offer a name that is then
    // refused.
    const std::string& value = o.Value(option);
    if (const std::optional<Value> found = find(value)) return *found;
    std::vector<std::string_view> names;
    for (const auto& row : rows)
        names.push_back(row.name);
    const std::optional<std::string_view> nearest = NearestWord(value, names);
    throw UsageError{fmt::format(
        "unknown {} '{}': {}", what, UserText(value),
        nearest ? fmt::format("did you mean {}?", *nearest) : "choose " + NameChoices(rows))};
}

// --card and --paper, which only the html format takes.
void ParseCards(const GivenOptions& o, RunPlan& plan) {
    // Both options are checked against the format and --stats before either value is read. A wrong
    // card size with --format csv is thus answered with the need for html first. The plan's format
    // and stats must already be set.
    for (OptionName option : {option::kCard, option::kPaper}) {
        if (o.Has(option) && plan.format != "html")
            throw UsageError{fmt::format("{} lays out cards: add --format html", option.text)};
        if (o.Has(option) && plan.stats)
            throw UsageError{fmt::format("--stats sums up a run: drop {}", option.text)};
    }
    if (o.Has(option::kCard))
        plan.card = Choose<CardSize>(o, option::kCard, "card size", kCardSizes, FindCardSize);
    if (o.Has(option::kPaper))
        plan.paper = Choose<Paper>(o, option::kPaper, "paper", kPapers, FindPaper);
}

// --keep and --serve-page, which pick shares.
void ParseKeep(const GivenOptions& o, RunPlan& plan) {
    if (o.Has(option::kKeep)) {
        // An index of 0 stands for no --index, since MakePlan accepts values from 1 up.
        if (plan.index > 0) throw UsageError{"--keep writes a set: drop --index"};
        if (plan.stats) throw UsageError{"--stats sums up a run: drop --keep"};
        std::string error;
        if (!ParsePicks(o.Value(option::kKeep), plan.picks, error))
            throw UsageError{"--keep: " + error};
    }
    if (o.Has(option::kServePage)) {
        // The page address makes sense for html alone, so the format is checked before the value,
        // and an empty address is refused because it could not be told from an absent option.
        if (plan.format != "html")
            throw UsageError{"--serve-page writes a page: add --format html"};
        plan.serve_page = o.Value(option::kServePage);
        if (plan.serve_page.empty())
            throw UsageError{"--serve-page needs an address such as /roll?n=2"};
    }
}

// --unique name|class: what a set takes once.
std::string ParseUnique(const GivenOptions& o, const RunPlan& plan) {
    // The lower-case word is what the plan keeps, so "Name" and "name" mean the same to whoever
    // reads it; the error shows the typed form.
    const std::string what = AsciiLower(o.Value(option::kUnique));
    if (what != "name" && what != "class")
        throw UsageError{fmt::format("--unique takes name or class, not '{}'",
                                     UserText(o.Value(option::kUnique)))};
    // plan.kind has to be settled by now: "human --unique class" is refused, while "human --unique
    // name" passes.
    if (what == "class" && plan.kind != Kind::monster)
        throw UsageError{fmt::format("--unique class: only monsters have classes, not a {}",
                                     KindName(plan.kind))};
    if (plan.index > 0) throw UsageError{"--unique makes a set: drop --index"};
    if (plan.stats) throw UsageError{"--stats sums up a run: drop --unique"};
    return what;
}

// What a roll and pick share, after the kind and the run's numbers: the plug-in, the rules,
// where and how to write (pick takes no --class), and --keep and --serve-page.
void ParseWriting(const GivenOptions& o, RunPlan& plan) {
    // Callers set kind, stats and index first. Within this function the rules path comes before
    // the class, and the format before the cards and the kept set, because those later steps read
    // them.
    plan.quiet = o.Has(option::kQuiet);
    plan.details = !o.Has(option::kNoDetails);
    plan.plugin = Path(o, option::kPlugin, "a path");
    plan.output = Path(o, option::kOutput, "a file name");
    plan.rules = Path(o, option::kRules, "a file name");
    plan.format = ParseFormat(o);
    plan.all_fields = o.Has(option::kAllFields);
    plan.glossary = o.Has(option::kGlossary);
    if (o.Has(option::kClass)) {
        // One of two fields is filled. class_title is a built-in title settled now; class_name is
        // the raw text, left for the run to resolve when a rules file is given and no built-in
        // title matches. An ambiguous name is not put off: ParseClass refuses it even with a rules
        // file. With such a file, a misspelt class therefore passes this point.
        const std::string& name = o.Value(option::kClass);
        // A rules file may give the class a title of its own: the run looks for it there.
        if (!plan.rules.empty() && plan.kind == Kind::monster &&
            FindMonsterClass(name).result == ClassMatch::unknown) {
            plan.class_name = name;
        } else {
            plan.class_title = ParseClass(name, plan.kind);
        }
    }
    if (o.Has(option::kUnique)) plan.unique = ParseUnique(o, plan);
    ParseCards(o, plan);
    ParseKeep(o, plan);
}

RunPlan MakePlan(const GivenOptions& o, std::string_view seed_variable) {
    constexpr int kIntMin = std::numeric_limits<int>::min();
    constexpr int kIntMax = std::numeric_limits<int>::max();
    RunPlan plan;
    // Kind and stats come first because the count, the index check and ParseWriting all depend on
    // them.
    plan.kind = ParseKind(o);
    plan.stats = o.Has(option::kStats);
    // "--stats" alone sums up 1000 characters and "--stats -n 50" sums up 50.
    if (o.Has(option::kCount)) {
        plan.count = Decimal<long long>(o.Written(option::kCount), o.Value(option::kCount), 1,
                                        kMaxStreamIndex);
    } else if (plan.stats) {
        plan.count = kDefaultStatsCount;
    }
    bool seeded = false;
    const std::uint32_t seed = ParseSeed(o, seed_variable, seeded);
    // plan.seed stays untouched when no seed was given, which keeps that case apart from an
    // explicit seed of 0.
    if (seeded) plan.seed = seed;
    if (o.Has(option::kIndex)) {
        // The number is parsed before the conflicts are checked, so "--index 0 -n 5" is answered
        // with the range and not with the clash.
        plan.index =
            Decimal<long long>(option::kIndex.text, o.Value(option::kIndex), 1, kMaxStreamIndex);
        if (o.Has(option::kCount)) throw UsageError{"--index prints one character: drop -n"};
        if (plan.stats) throw UsageError{"--stats sums up a whole run: drop --index"};
    }
    if (o.Has(option::kBonusA))
        plan.bonus_a =
            Decimal<int>(option::kBonusA.text, o.Value(option::kBonusA), kIntMin, kIntMax);
    if (o.Has(option::kBonusB))
        plan.bonus_b =
            Decimal<int>(option::kBonusB.text, o.Value(option::kBonusB), kIntMin, kIntMax);
    ParseWriting(o, plan);
    return plan;
}

// `table NAME`: a roll's numbers and writing, for one table instead of characters. Whether the
// name is a table is known once the rules file is read (the run says it).
RunPlan MakeTablePlan(const GivenOptions& o, std::string_view seed_variable) {
    if (o.words.size() != 1)
        throw UsageError{
            "table rolls one table: give its name, as in varns-roll table weakness -n 6"};
    // table reads the same option set as a roll, so ReadOptions lets these through and they have
    // to be refused by hand. The first one in this order that was given is the one reported.
    for (const OptionName option :
         {option::kStats, option::kClass, option::kKeep, option::kServePage, option::kAllFields,
          option::kBonusA, option::kBonusB, option::kNoDetails, option::kListClasses,
          option::kPrintRules, option::kVersion}) {
        if (o.Has(option))
            throw UsageError{
                fmt::format("table rolls one table, not characters: drop {}", o.Written(option))};
    }
    // MakePlan would take the table's name for a kind and refuse it. The copy without words gets
    // the default kind instead, and the name is then taken from the original.
    GivenOptions numbers = o;
    numbers.words.clear();
    RunPlan plan = MakePlan(numbers, seed_variable);
    plan.table = o.words.front();
    // This has to follow MakePlan, which resolves --format, --json or the default into
    // plan.format.
    if (!TakesTableResults(plan.format))
        throw UsageError{"table writes sheet, markdown, json or csv, not " + plan.format};
    return plan;
}

std::string TableHelp() {
    std::string help = "Usage: varns-roll table NAME [OPTIONS]\n\n";
    WrapText(help,
             "Rolls one table alone, -n times (default 1): a detail table (human_appearance, "
             "monster_lair, ... and a rules file's own) through varns-roll's own generator, or "
             "one of the rules library's tables (weakness, food, magic, spells_1, ...) through "
             "its own operation, so it is what that library gives. Each result names its "
             "\"seed S, #K\": --seed S --index K gives it back.",
             "", "", kHelpWidth);
    return help + "\n" + OptionsHelp(kRoll) +
           "\nExamples:\n  varns-roll table weakness -n 6\n  varns-roll table monster_lair --seed "
           "7 "
           "--json\n";
}

// pick's characters; the run's own seed is the first one's, and it rolls none of its own.
RunPlan MakePickPlan(const GivenOptions& o) {
    RunPlan plan;
    // All words go into the same list in the order typed, and the first malformed one ends the
    // parse.
    for (const std::string& text : o.words) {
        std::string error;
        if (!ParsePicks(text, plan.picks, error)) throw UsageError{"pick: " + error};
    }
    if (plan.picks.empty()) {
        throw UsageError{
            "pick needs at least one KIND:SEED:INDEX, as in varns-roll pick "
            "monster:7:3"};
    }
    // front() needs the check for an empty list above. For "pick monster:7:3 human:11:1" the plan
    // gets kind monster, seed 7 and a count of 0, with both characters in picks. ParseWriting
    // reads the kind, so this comes before it.
    plan.kind = plan.picks.front().kind;
    plan.seed = plan.picks.front().seed;
    plan.count = 0;
    ParseWriting(o, plan);
    return plan;
}

ParseResult Print(std::string text, std::string output = {}) {
    // The text travels in the result and the file name in an otherwise default plan; help and
    // version leave that name empty.
    ParseResult result{ParseResult::print, {}, std::move(text)};
    result.plan.output = std::move(output);
    return result;
}

// --list-classes, --print-rules: the text, written where -o says.
ParseResult PrintAlone(const GivenOptions& o, OptionName alone, std::string_view does,
                       std::string text) {
    CheckAlone(o, alone, does, {option::kOutput, option::kQuiet});
    return Print(std::move(text), Path(o, option::kOutput, "a file name"));
}

ParseResult RollOrPrint(const GivenOptions& o, std::string_view seed_variable) {
    // Help is looked for first and skips CheckAlone, so other options beside it are ignored,
    // except for an output file. The later branches are strict: "--version --print-rules" reaches
    // the version branch and is refused there because of the second option.
    if (o.Has(option::kHelp)) {
        if (o.Has(option::kOutput)) {
            throw UsageError{
                "--help prints to standard output: drop -o (or redirect it, as in "
                "varns-roll --help > FILE)"};
        }
        return Print(RollHelp());
    }
    if (o.Has(option::kVersion)) {
        CheckAlone(o, option::kVersion, "prints the version and stops", {option::kQuiet});
        return Print("varns-roll " VARNS_VERSION "\n");
    }
    if (o.Has(option::kPrintRules)) {
        return PrintAlone(o, option::kPrintRules, "prints the built-in rules and stops",
                          rules::PrintBuiltInRules());
    }
    // This must come before the plain --list-classes branch, which does not allow --rules and
    // would refuse the pair. It returns a run and not a text because the file's titles are unknown
    // until it has been read.
    if (o.Has(option::kListClasses) && o.Has(option::kRules)) {
        // The file's own titles beside the built-in ones, once the run has read it.
        CheckAlone(o, option::kListClasses, "prints the class titles and stops",
                   {option::kOutput, option::kQuiet, option::kRules});
        RunPlan plan;
        plan.list_classes = true;
        plan.rules = Path(o, option::kRules, "a file name");
        plan.output = Path(o, option::kOutput, "a file name");
        plan.quiet = o.Has(option::kQuiet);
        return {ParseResult::run, std::move(plan), {}};
    }
    if (o.Has(option::kListClasses)) {
        std::string lines;
        // Without a rules file the built-in titles are all there is to list, so the text can be
        // made here, one title to a line.
        for (std::string_view title : MonsterClassTitles())
            fmt::format_to(std::back_inserter(lines), "{}\n", title);
        return PrintAlone(o, option::kListClasses, "prints the class titles and stops",
                          std::move(lines));
    }
    return {ParseResult::run, MakePlan(o, seed_variable), {}};
}

ServePlan MakeServePlan(const GivenOptions& o) {
    if (!o.words.empty()) {
        throw UsageError{
            fmt::format("varns-roll serve takes options only, not '{}' (see "
                        "varns-roll serve --help)",
                        UserText(o.words.front()))};
    }
    // Options that are not given keep ServePlan's own defaults. Zero is accepted for the port and
    // the queue, but jobs and the timeout start at 1.
    ServePlan plan;
    if (o.Has(option::kPort))
        plan.port = Decimal<std::uint16_t>(option::kPort.text, o.Value(option::kPort), 0, 65535);
    if (o.Has(option::kJobs))
        plan.jobs = Decimal<unsigned>(option::kJobs.text, o.Value(option::kJobs), 1, 1024);
    if (o.Has(option::kQueue))
        plan.queue = Decimal<unsigned>(option::kQueue.text, o.Value(option::kQueue), 0, 100000);
    if (o.Has(option::kTimeout))
        plan.timeout_seconds =
            Decimal<unsigned>(option::kTimeout.text, o.Value(option::kTimeout), 1, 3600);
    if (o.Has(option::kMaxHeader)) {
        // The upper bound, 1u << 20, is 1048576.
        plan.max_header =
            Decimal<unsigned>(option::kMaxHeader.text, o.Value(option::kMaxHeader), 1024, 1u << 20);
    }
    plan.plugin = Path(o, option::kPlugin, "a path");
    plan.rules = Path(o, option::kRules, "a file name");
    plan.quiet = o.Has(option::kQuiet);
    return plan;
}

}  // namespace

ParseResult ParseRun(const std::vector<std::string>& arguments, std::string_view seed_variable) {
    GivenOptions given;
    std::string error;
    if (!arguments.empty() && IsCommand(arguments.front(), kPickCommand)) {
        // The command word is dropped first, or it would be read as one of the picks. Options are
        // read before help is looked for, so an option that ReadOptions rejects is an error even
        // beside --help.
        if (!ReadOptions(kPick, {arguments.begin() + 1, arguments.end()}, given, error))
            return {ParseResult::usage_error, {}, error};
        // Asked before the plan is made, so "pick --help" works without naming a character.
        if (given.Has(option::kHelp)) return Print(PickHelp());
        try {
            // The seed variable is not passed on: each pick carries its own seed, and a malformed
            // value in the environment cannot fail this command.
            return {ParseResult::run, MakePickPlan(given), {}};
        } catch (const UsageError& e) {
            return {ParseResult::usage_error, {}, e.message};
        }
    }
    if (!arguments.empty() && IsCommand(arguments.front(), kTableCommand)) {
        if (!ReadOptions(kRoll, {arguments.begin() + 1, arguments.end()}, given, error))
            return {ParseResult::usage_error, {}, error};
        if (given.Has(option::kHelp)) return Print(TableHelp());
        try {
            return {ParseResult::run, MakeTablePlan(given, seed_variable), {}};
        } catch (const UsageError& e) {
            return {ParseResult::usage_error, {}, e.message};
        }
    }
    if (!ReadOptions(kRoll, arguments, given, error)) return {ParseResult::usage_error, {}, error};
    try {
        // Everything that is not pick or table in first place ends up here, including a run
        // without arguments, which rolls the default kind.
        return RollOrPrint(given, seed_variable);
    } catch (const UsageError& e) {
        return {ParseResult::usage_error, {}, e.message};
    }
}

bool IsCommand(std::string_view argument, std::string_view command) {
    // Only the argument is folded, so `command` must be in lower case already: "Pick" matches
    // "pick", but no argument could match a constant with a capital.
    return AsciiLower(argument) == command;
}

ServeParseResult ParseServe(const std::vector<std::string>& arguments) {
    GivenOptions given;
    std::string error;
    // The arguments must come without the word serve itself, unlike ParseRun's, which still start
    // with their command; MakeServePlan refuses any word it finds.
    if (!ReadOptions(kServe, arguments, given, error)) {
        return {ServeParseResult::usage_error, {}, error};
    }
    if (given.Has(option::kHelp)) return {ServeParseResult::print, {}, ServeHelp()};
    try {
        return {ServeParseResult::serve, MakeServePlan(given), {}};
    } catch (const UsageError& e) {
        return {ServeParseResult::usage_error, {}, e.message};
    }
}

}  // namespace host
