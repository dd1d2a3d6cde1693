// `varns-roll serve`: its command line and start-up. The one entry point that host/main.cpp
// calls when the first argument is "serve".
#pragma once

#include <string>
#include <vector>

namespace host::serve {

// `arguments` are those after "serve" (UTF-8). Checks the options and the rules file, makes
// the rules file's private copy, tries the plug-in with one roll, then serves until SIGINT or
// SIGTERM. Returns the exit status: 0 after a clean stop, 1 when it cannot start, 2 for a usage
// error or a rules file that does not check.
int ServeMain(const std::vector<std::string>& arguments);

}  // namespace host::serve
