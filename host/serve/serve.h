// `varns-roll serve`: its command line and start-up. The one entry point that host/main.cpp
// calls when the first argument is "serve".
#pragma once

#include <string>
#include <vector>

namespace host::serve {

// `arguments` are those after "serve" (UTF-8). Checks the options, the plug-in (and rules
// file) once with a trial roll, then serves until SIGINT or SIGTERM. Returns the exit status:
// 0 after a clean stop, 1 when it cannot start, 2 for a usage error.
int ServeMain(const std::vector<std::string>& arguments);

}  // namespace host::serve
