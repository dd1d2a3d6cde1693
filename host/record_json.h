// A rolled character as one JSON object: the generator's kind, how to roll it again ("seed",
// "index"), the heading the sheet shows ("title"), every record field under its own name, and
// the notes in list order as an array of {"title", "text"}. Texts are read up to their
// NUL within their fields, never beyond; bytes that are not UTF-8 come out as U+FFFD.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "host/character.h"
#include "host/format.h"

namespace host {

nlohmann::ordered_json CharacterJson(const Character& character, const CharacterId& id);

// One line of JSON Lines, without its newline.
std::string JsonLine(const nlohmann::ordered_json& value);

}  // namespace host
