// make_completions OUT: writes varns-roll's shell completions, OUT/varns-roll.bash,
// OUT/_varns-roll (zsh) and OUT/varns-roll.fish, and the list of the words they offer,
// OUT/words.txt (for the tests), from the command line's own option table, kinds, commands,
// formats and class words. Run by the build.
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/catalog/cards.h"
#include "host/catalog/classes.h"
#include "host/catalog/commands.h"
#include "host/cli/options.h"
#include "host/formats/formats.h"

namespace {

using host::Command;
using host::OptionSpec;
using host::Takes;

constexpr std::string_view kBanner =
    "varns-roll completion, made at build time from varns-roll's option table: do not edit";

// A word to offer and the line that describes it.
struct Offer {
    std::string word;
    std::string about;
};

// The offers of rows of a word and its line (host::Word, host::CommandRow).
template <typename Rows>
std::vector<Offer> OffersOf(const Rows& rows) {
    std::vector<Offer> offers;
    for (const auto& [word, about] : rows)
        offers.push_back({std::string(word), std::string(about)});
    return offers;
}

std::vector<Offer> Kinds() {
    return OffersOf(host::KindWords());
}

std::vector<Offer> Commands() {
    return OffersOf(host::kCommands);
}

std::vector<Offer> FormatOffers() {
    std::vector<Offer> offers;
    for (const host::FormatEntry& format : host::Formats())
        offers.push_back({format.name, format.summary});
    return offers;
}

std::vector<Offer> ClassOffers() {
    std::vector<Offer> offers;
    for (const std::string& word : host::ClassWords())
        offers.push_back({word, std::string(host::FindMonsterClass(word).titles.front())});
    return offers;
}

// The rows of a catalog table of names (card sizes, papers), each name with its line.
template <typename Rows>
std::vector<Offer> NameOffers(const Rows& rows) {
    std::vector<Offer> offers;
    for (const auto& row : rows)
        offers.push_back({std::string(row.name), std::string(row.about)});
    return offers;
}

std::vector<Offer> CardOffers() {
    return NameOffers(host::kCardSizes);
}

std::vector<Offer> PaperOffers() {
    std::vector<Offer> offers;
    for (const host::PaperRow& row : host::kPapers)
        offers.push_back({std::string(row.name), std::string(row.css) + " paper"});
    return offers;
}

// The values the completions offer after the options that take `takes`: zsh's array and tag
// of them, and what its message calls one.
struct ValueSet {
    Takes takes;
    std::vector<Offer> offers;
    std::string_view array, tag, what;
};

std::vector<ValueSet> ValueSets() {
    return {{Takes::format, FormatOffers(), "formats", "formats", "format"},
            {Takes::class_name, ClassOffers(), "classes", "classes", "class"},
            {Takes::card_size, CardOffers(), "cards", "cards", "card size"},
            {Takes::paper, PaperOffers(), "papers", "papers", "paper"}};
}

// A command's options, each of its names with the option's help.
std::vector<Offer> OptionOffers(Command command) {
    std::vector<Offer> offers;
    for (const OptionSpec& option : host::OptionTable()) {
        if ((option.commands & command) == 0) continue;
        const std::string about(option.HelpFor(command));
        if (!option.short_name.empty()) offers.push_back({std::string(option.short_name), about});
        offers.push_back({std::string(option.name), about});
    }
    return offers;
}

// Every name of the options (of either command) that take `takes`.
std::vector<std::string> NamesTaking(Takes takes) {
    std::vector<std::string> names;
    for (const OptionSpec& option : host::OptionTable()) {
        if (option.takes != takes) continue;
        if (!option.short_name.empty()) names.emplace_back(option.short_name);
        names.emplace_back(option.name);
    }
    return names;
}

// The names of the options whose value is a file name or a path, which the shells complete as
// files.
std::vector<std::string> PathNames() {
    std::vector<std::string> names = NamesTaking(Takes::file);
    for (const std::string& name : NamesTaking(Takes::path))
        names.push_back(name);
    return names;
}

std::string Join(const std::vector<std::string>& words, std::string_view separator) {
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : std::string(separator)) + word;
    return text;
}

std::vector<std::string> WordsOf(const std::vector<Offer>& offers) {
    std::vector<std::string> words;
    for (const Offer& offer : offers)
        words.push_back(offer.word);
    return words;
}

// `text` in single quotes for bash and zsh.
std::string ShellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// `text` in single quotes for fish, where \ and ' are escaped inside them.
std::string FishQuoted(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\\' || c == '\'') quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

std::string Bash() {
    const std::string kinds = Join(WordsOf(Kinds()), " ");
    const std::string commands = Join(WordsOf(Commands()), " ");
    std::string s = "# bash " + std::string(kBanner) + ".\n";
    s += "_varns_roll() {\n"
         "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "    local command=roll kind= i word\n"
         "    [[ ${COMP_WORDS[1],,} == serve && $COMP_CWORD -gt 1 ]] && command=serve\n"
         "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "        word=${COMP_WORDS[i],,}\n"
         "        case $word in\n"
         "            " +
         Join(WordsOf(Kinds()), "|") +
         ") kind=$word ;;\n"
         "        esac\n"
         "    done\n"
         "    case $prev in\n";
    for (const ValueSet& values : ValueSets()) {
        s += "        " + Join(NamesTaking(values.takes), "|") + ")\n" +
             "            COMPREPLY=($(compgen -W \"" + Join(WordsOf(values.offers), " ") +
             "\" -- \"${cur,,}\"))\n            return ;;\n";
    }
    s += "        " + Join(PathNames(), "|") +
         ")\n"
         "            COMPREPLY=($(compgen -f -- \"$cur\"))\n"
         "            compopt -o filenames 2>/dev/null\n"
         "            return ;;\n";
    std::vector<std::string> quiet = NamesTaking(Takes::number);  // values nothing offers
    for (const std::string& name : NamesTaking(Takes::text))
        quiet.push_back(name);
    s += "        " + Join(quiet, "|") + ")\n            return ;;\n";
    s += "    esac\n"
         "    if [[ $cur == -* ]]; then\n"
         "        if [[ $command == serve ]]; then\n"
         "            COMPREPLY=($(compgen -W \"" +
         Join(WordsOf(OptionOffers(host::kServe)), " ") +
         "\" -- \"$cur\"))\n"
         "        else\n"
         "            COMPREPLY=($(compgen -W \"" +
         Join(WordsOf(OptionOffers(host::kRoll)), " ") +
         "\" -- \"$cur\"))\n"
         "        fi\n"
         "    elif [[ $command == roll && -z $kind ]]; then\n"
         "        if [[ $COMP_CWORD -eq 1 ]]; then\n"
         "            COMPREPLY=($(compgen -W \"" +
         kinds + " " + commands +
         "\" -- \"${cur,,}\"))\n"
         "        else\n"
         "            COMPREPLY=($(compgen -W \"" +
         kinds +
         "\" -- \"${cur,,}\"))\n"
         "        fi\n"
         "    fi\n"
         "}\n"
         "complete -F _varns_roll varns-roll\n";
    return s;
}

// A zsh array of "word:description" pairs, for _describe.
std::string ZshArray(std::string_view name, const std::vector<Offer>& offers) {
    std::string s = "    local -a " + std::string(name) + "=(\n";
    for (const Offer& offer : offers)
        s += "        " + ShellQuoted(offer.word + ":" + offer.about) + "\n";
    return s + "    )\n";
}

std::string Zsh() {
    std::string s = "#compdef varns-roll\n# zsh " + std::string(kBanner) + ".\n";
    s += "_varns-roll() {\n";
    s += ZshArray("kinds", Kinds());
    s += ZshArray("commands", Commands());
    s += ZshArray("roll_options", OptionOffers(host::kRoll));
    s += ZshArray("serve_options", OptionOffers(host::kServe));
    for (const ValueSet& values : ValueSets())
        s += ZshArray(values.array, values.offers);
    s += "    local command=roll kind= word i\n"
         "    [[ ${(L)words[2]} == serve && $CURRENT -gt 2 ]] && command=serve\n"
         "    for ((i = 2; i < CURRENT; i++)); do\n"
         "        word=${(L)words[i]}\n"
         "        case $word in\n"
         "            " +
         Join(WordsOf(Kinds()), "|") +
         ") kind=$word ;;\n"
         "        esac\n"
         "    done\n"
         "    case ${words[CURRENT-1]} in\n";
    for (const ValueSet& values : ValueSets()) {
        s += "        " + Join(NamesTaking(values.takes), "|") + ")\n            _describe -t " +
             std::string(values.tag) + " '" + std::string(values.what) + "' " +
             std::string(values.array) + " -M 'm:{a-zA-Z}={A-Za-z}'\n            return ;;\n";
    }
    s += "        " + Join(PathNames(), "|") +
         ")\n"
         "            _files\n"
         "            return ;;\n"
         "        " +
         Join(NamesTaking(Takes::number), "|") +
         ")\n"
         "            _message 'a number'\n"
         "            return ;;\n"
         "        " +
         Join(NamesTaking(Takes::text), "|") +
         ")\n"
         "            _message 'a value'\n"
         "            return ;;\n"
         "    esac\n"
         "    if [[ $PREFIX == -* ]]; then\n"
         "        if [[ $command == serve ]]; then\n"
         "            _describe -t options 'option' serve_options\n"
         "        else\n"
         "            _describe -t options 'option' roll_options\n"
         "        fi\n"
         "    elif [[ $command == roll && -z $kind ]]; then\n"
         "        if [[ $CURRENT -eq 2 ]]; then\n"
         "            _describe -t kinds 'kind or command' kinds commands\n"
         "        else\n"
         "            _describe -t kinds 'kind' kinds\n"
         "        fi\n"
         "    fi\n"
         "}\n"
         "_varns-roll \"$@\"\n";
    return s;
}

// A fish function that prints "word<TAB>description" lines: the values fish offers.
std::string FishValues(std::string_view name, const std::vector<Offer>& offers) {
    std::string s = "function " + std::string(name) + "\n";
    for (const Offer& offer : offers)
        s += "    printf '%s\\t%s\\n' " + FishQuoted(offer.word) + " " + FishQuoted(offer.about) +
             "\n";
    return s + "end\n";
}

std::string FishOptions(Command command, std::string_view condition) {
    std::string s;
    for (const OptionSpec& option : host::OptionTable()) {
        if ((option.commands & command) == 0) continue;
        s += "complete -c varns-roll -n " + FishQuoted(condition) + " -l " +
             std::string(option.name.substr(2));
        if (!option.short_name.empty()) s += " -s " + std::string(option.short_name.substr(1));
        switch (option.takes) {
            case Takes::nothing:
                break;
            case Takes::number:
            case Takes::text:
                s += " -x";
                break;
            case Takes::file:
            case Takes::path:
                s += " -r -F";
                break;
            case Takes::format:
            case Takes::class_name:
            case Takes::card_size:
            case Takes::paper:
                for (const ValueSet& values : ValueSets()) {
                    if (values.takes == option.takes)
                        s += " -x -a '(__varns_roll_" + std::string(values.array) + ")'";
                }
                break;
        }
        s += " -d " + FishQuoted(option.HelpFor(command)) + "\n";
    }
    return s;
}

std::string Fish() {
    std::string s = "# fish " + std::string(kBanner) + ".\n";
    s += "function __varns_roll_serving\n"
         "    set -l tokens (commandline -opc)\n"
         "    test (count $tokens) -ge 2; and test (string lower -- $tokens[2]) = serve\n"
         "end\n"
         "function __varns_roll_first\n"
         "    test (count (commandline -opc)) -eq 1\n"
         "end\n"
         "function __varns_roll_wants_kind\n"
         "    set -l tokens (commandline -opc)\n"
         "    __varns_roll_serving; and return 1\n"
         "    set -e tokens[1]\n"
         "    for token in $tokens\n"
         "        contains -- (string lower -- $token) " +
         Join(WordsOf(Kinds()), " ") +
         "; and return 1\n"
         "    end\n"
         "    return 0\n"
         "end\n";
    for (const ValueSet& values : ValueSets())
        s += FishValues("__varns_roll_" + std::string(values.array), values.offers);
    s += "complete -c varns-roll -f\n";
    for (const Offer& kind : Kinds()) {
        s += "complete -c varns-roll -n __varns_roll_wants_kind -a " + FishQuoted(kind.word) +
             " -d " + FishQuoted(kind.about) + "\n";
    }
    for (const Offer& command : Commands()) {
        s += "complete -c varns-roll -n __varns_roll_first -a " + FishQuoted(command.word) +
             " -d " + FishQuoted(command.about) + "\n";
    }
    s += FishOptions(host::kRoll, "not __varns_roll_serving");
    s += FishOptions(host::kServe, "__varns_roll_serving");
    return s;
}

// The words the completions offer, a set a line ("SET: word ..."), for the tests: the first
// place, each command's options, the values, and the options by what they take.
std::string Words() {
    std::string s = "# " + std::string(kBanner) + "\n";
    s += "kinds: " + Join(WordsOf(Kinds()), " ") + "\n";
    s += "commands: " + Join(WordsOf(Commands()), " ") + "\n";
    s += "formats: " + Join(WordsOf(FormatOffers()), " ") + "\n";
    s += "classes: " + Join(WordsOf(ClassOffers()), " ") + "\n";
    s += "cards: " + Join(WordsOf(CardOffers()), " ") + "\n";
    s += "papers: " + Join(WordsOf(PaperOffers()), " ") + "\n";
    s += "options: " + Join(WordsOf(OptionOffers(host::kRoll)), " ") + "\n";
    s += "serve-options: " + Join(WordsOf(OptionOffers(host::kServe)), " ") + "\n";
    const std::pair<const char*, Takes> takes[] = {{"flags", Takes::nothing},
                                                   {"numbers", Takes::number},
                                                   {"texts", Takes::text},
                                                   {"files", Takes::file},
                                                   {"paths", Takes::path},
                                                   {"format-options", Takes::format},
                                                   {"class-options", Takes::class_name},
                                                   {"card-options", Takes::card_size},
                                                   {"paper-options", Takes::paper}};
    for (const auto& [set, kind] : takes)
        s += std::string(set) + ": " + Join(NamesTaking(kind), " ") + "\n";
    return s;
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) std::cerr << "make_completions: cannot write " << path << "\n";
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_completions OUT\n";
        return 2;
    }
    const std::string out = argv[1];
    const bool ok =
        WriteFile(out + "/varns-roll.bash", Bash()) && WriteFile(out + "/_varns-roll", Zsh()) &&
        WriteFile(out + "/varns-roll.fish", Fish()) && WriteFile(out + "/words.txt", Words());
    return ok ? 0 : 1;
}
