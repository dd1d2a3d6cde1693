// Choosing a monster class by name, as `--class` takes it. Pure functions over the constant
// class titles of host/fields.h; any thread.
#pragma once

#include <string_view>

namespace host {

enum class ClassMatch { found, unknown, ambiguous };

// The class title that `name` picks, compared without regard to ASCII case: the full title; or
// the one title with a word equal to `name`; or else the one title with a word that starts with
// `name`. Words are split at spaces and hyphens ("TW-Cyborg": "TW", "Cyborg"). On `found` sets
// `title` to one of MonsterClassTitles().
ClassMatch FindMonsterClass(std::string_view name, std::string_view& title);

}  // namespace host
