// `varns-roll serve`: its command line and start-up. The one entry point that host/main.cpp
// calls when the first argument is "serve".
#pragma once

#include <string>
#include <vector>

#include "host/catalog/statuses.h"  // RunResult

namespace host::serve {

// `arguments` are those after "serve" (UTF-8). Checks the options and the rules file, makes
// the rules file's private copy, tries the plug-in with one roll, then serves until an ending
// signal. Returns done after a clean stop, failed when it cannot start, usage or bad_rules for a
// usage error or a rules file that does not check (main turns it into the exit status).
RunResult ServeMain(const std::vector<std::string>& arguments);

}  // namespace host::serve
