// varns-roll's subcommands: a first argument that is not a kind (host/catalog/kinds.h) but a
// command of its own. Plain constants; any thread.
#pragma once

#include <array>
#include <string_view>

namespace host {

// `varns-roll serve`: the local web server (host/serve).
inline constexpr std::string_view kServeCommand = "serve";

inline constexpr std::array kCommands = {kServeCommand};

}  // namespace host
