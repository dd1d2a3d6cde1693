// Texts from the record and the rules library made safe to show. The rules library is outside
// our control: its texts may hold any bytes, so nothing of it reaches a terminal or a document
// as it stands. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace host {

// `text` as valid UTF-8 without control characters: each byte that does not start a
// well-formed UTF-8 sequence (overlong forms, surrogates and values above U+10FFFF included),
// each C0 control, DEL and each C1 control (U+0080 to U+009F) becomes U+FFFD, so no escape
// sequence can reach a terminal.
std::string SafeText(std::string_view text);

}  // namespace host
