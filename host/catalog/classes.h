// Choosing one of the monster generator's classes (vocabulary/monster_classes.h) by name, as
// `--class` and serve's query take it. Constants and pure functions; any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The class titles alone, in class table order.
std::span<const std::string_view> MonsterClassTitles();

struct ClassMatch {
    enum Result { found, unknown, ambiguous } result = unknown;
    std::vector<std::string_view> titles;  // found: the one title; ambiguous: those matched
};

// The class title that `name` picks, compared without regard to ASCII case: the full title; or
// the one title with a word equal to `name`; or else the one title with a word that starts with
// `name`. A title's words are those between its spaces, and a hyphenated word counts whole and
// by its parts ("TW-Cyborg": "TW-Cyborg", "TW", "Cyborg").
ClassMatch FindMonsterClass(std::string_view name);

// A class's own title in a rules file's [texts]: `own` shown for the built-in `title`.
struct ClassRename {
    std::string_view own;
    std::string_view title;
};

// As FindMonsterClass(name), and where that finds none, the class whose own title `name` picks
// the same way (the whole own title, or one word or the start of one): `--class 'Cinder
// Sorcerer'` with a file that renames the sorcerer. The titles found are the built-in ones.
ClassMatch FindMonsterClass(std::string_view name, std::span<const ClassRename> renames);

// Every word, in lower case, that stands in exactly one title: the words `--class` takes and
// the shell completions offer, in title order.
std::vector<std::string> ClassWords();

}  // namespace host
