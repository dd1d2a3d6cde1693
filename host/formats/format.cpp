/*
 * Supplies empty Begin and End defaults, so a format overrides only what it writes, and composes a
 * run's name.
 */
#include "host/formats/format.h"

#include <fmt/format.h>

namespace host {

void Format::Begin(const RunInfo&, std::string&) {}
void Format::End(const RunInfo&, bool, std::string&) {}

std::string RunName(const RunInfo& run) {
    // A class title replaces the kind name.
    std::string name = fmt::format(
        "{}, seed {}", run.class_title.empty() ? KindName(run.kind) : run.class_title, run.seed);
    if (!run.rules.empty()) fmt::format_to(std::back_inserter(name), ", rules {}", run.rules);
    return name;
}

}  // namespace host
