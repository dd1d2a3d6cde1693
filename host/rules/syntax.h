// The TOML parser's error messages in plain words: what is wrong in the rules file and what to
// write instead, so that no parser's own wording reaches the user. A pure function; any thread.
#pragma once

#include <string>
#include <string_view>

namespace host::rules {

// What the parser's `description` ("Error while parsing SCOPE: REASON") means, for a person.
// `at` is the file's character at the error's position ('\0' past its end): a string that
// meets a line break there was left open.
std::string PlainSyntaxError(std::string_view description, char at);

}  // namespace host::rules
