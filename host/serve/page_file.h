// varns-roll.html, the page that rolls in the browser, as the server answers it at kPagePath:
// the file where the build or the package put it, with its own Content-Security-Policy (the
// one its meta tag names) in place of the server's. Any thread; reads the file on each call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/serve/routes.h"

namespace host::serve {

inline constexpr std::string_view kPagePath = "/varns-roll.html";

// Where the page is looked for, first found first, from varns-roll's own path `program`: the
// package's share folder (/usr/bin/varns-roll: /usr/share/varnsgen), beside the program (the
// Windows folder), the build tree's page folder (build/PRESET/page, made by cmake/page.cmake).
// None for an empty `program`.
std::vector<std::string> PagePlaces(const std::string& program);

// The policy in the page's <meta http-equiv="Content-Security-Policy" content="..."> tag, or
// empty when it has none (or one with a character reference, which it is not read through).
std::string PagePolicy(std::string_view page);

// The page with its policy; 404 with where it was looked for when it is in none of the places,
// 500 when it names no policy (it is not sent without one).
Reply PageReply(const std::string& program);

}  // namespace host::serve
