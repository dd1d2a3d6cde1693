// varns-words: writes the word list that varns-roll's shell completions are made from
// (make_completions.cmake reads it), every word taken from the catalog and the command line's
// own option table. Run at build time; `varns-words FILE` writes FILE.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/catalog/classes.h"
#include "host/catalog/commands.h"
#include "host/catalog/formats.h"
#include "host/catalog/kinds.h"
#include "host/cli/cli.h"

namespace {

template <typename Words>
std::string Line(std::string_view set, const Words& words) {
    std::string line(set);
    line += ':';
    for (const auto& word : words) {
        line += ' ';
        line += word;
    }
    return line + '\n';
}

std::string Options(host::OptionTakes takes) {
    std::vector<std::string> names;
    for (const host::OptionWord& word : host::OptionWords()) {
        if (word.takes == takes) names.push_back(word.name);
    }
    return Line(takes == host::OptionTakes::nothing  ? "flags"
                : takes == host::OptionTakes::number ? "numbers"
                : takes == host::OptionTakes::path   ? "files"
                : takes == host::OptionTakes::format ? "format-options"
                                                     : "class-options",
                names);
}

std::string WordList() {
    using host::OptionTakes;
    std::vector<std::string_view> kinds, formats;
    for (const host::KindRow& row : host::kKindRows)
        kinds.push_back(row.name);
    for (const host::FormatEntry& format : host::Formats())
        formats.push_back(format.name);
    return "# The words varns-roll's shell completions offer, made by varns-words from the "
           "catalog\n"
           "# (host/catalog) and the command line's options: do not edit.\n" +
           Line("kinds", kinds) + Line("commands", host::kCommands) + Line("formats", formats) +
           Line("classes", host::ClassWords()) + Options(OptionTakes::nothing) +
           Options(OptionTakes::number) + Options(OptionTakes::path) +
           Options(OptionTakes::format) + Options(OptionTakes::class_name);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: varns-words FILE\n", stderr);
        return 2;
    }
    const std::string words = WordList();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr || std::fwrite(words.data(), 1, words.size(), file) != words.size() ||
        std::fclose(file) != 0) {
        std::fprintf(stderr, "varns-words: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
