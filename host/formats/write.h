// Small writers that the formats share: numbers and the seed label, appended to a block.
// Pure functions; any thread.
#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "host/view/view.h"

namespace host {

inline void AppendInt(std::string& out, long long value) {
    fmt::format_int text(value);
    out.append(text.data(), text.size());
}

// Characters of the decimal form of `value`.
inline std::size_t Digits(long long value) {
    return fmt::format_int(value).size();
}

// ", rules mine.toml 1a2b3c4d5e6f" where the run has a rules file, nothing otherwise: a
// character comes back only with the same tables.
inline void AppendRulesLabel(std::string& out, std::string_view rules) {
    if (rules.empty()) return;
    out += ", rules ";
    out += rules;
}

// "seed 7, #3": how to get the character back.
inline void AppendSeedLabel(std::string& out, const CharacterId& id) {
    out += "seed ";
    AppendInt(out, id.seed);
    out += ", #";
    AppendInt(out, id.index);
}

}  // namespace host
