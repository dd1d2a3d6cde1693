// varns-roll's subcommands: a first argument that is not a kind (host/catalog/kinds.h) but a
// command of its own. Plain constants; any thread.
#pragma once

#include <array>
#include <string_view>

namespace host {

// `varns-roll serve`: the local web server (host/serve).
inline constexpr std::string_view kServeCommand = "serve";
// `varns-roll pick`: characters named by kind, seed and index (host/cli/pick.h).
inline constexpr std::string_view kPickCommand = "pick";
// `varns-roll table NAME`: one table alone (host/run/table.h).
inline constexpr std::string_view kTableCommand = "table";

struct CommandRow {
    std::string_view name;
    std::string_view about;  // a few words for --help and the completions
};

inline constexpr auto kCommands = std::to_array<CommandRow>({
    {kServeCommand, "serve the rolls to a browser on this machine"},
    {kPickCommand, "write the characters named KIND:SEED:INDEX, each from its own seed"},
    {kTableCommand, "roll one table alone: a detail table or one of the rules library's"},
});

}  // namespace host
