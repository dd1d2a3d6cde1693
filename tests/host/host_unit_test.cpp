// The host's own pieces, in process: reading a record that a foreign plug-in or rules library
// filled badly.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/character.h"
#include "host/record_json.h"
#include "host/sheet.h"

namespace {

// Texts without their NUL, control characters and bytes that are not UTF-8 stay inside their
// fields and come out readable.
TEST(HostRecord, ReadsUnterminatedAndOddTextsWithinTheirFields) {
    host::Character character;
    character.kind = host::Kind::predator;
    std::memset(character.record.class_name, 'C', sizeof character.record.class_name);
    auto* node = new SpecNode;
    std::memset(node->data.title, 'T', sizeof node->data.title);
    std::memset(node->data.text, 'x', sizeof node->data.text);
    node->data.text[0] = '\x01';
    node->data.text[1] = '\xff';
    node->next = nullptr;
    character.record.notes = node;

    const nlohmann::ordered_json j = host::CharacterJson(character, host::CharacterId{1, 1});
    EXPECT_EQ(j["class_name"], std::string(256, 'C'));
    ASSERT_EQ(j["notes"].size(), 1u);
    EXPECT_EQ(j["notes"][0]["title"], std::string(16, 'T'));
    const std::string line = host::JsonLine(j);
    const nlohmann::json back = nlohmann::json::parse(line);
    EXPECT_EQ(back["notes"][0]["text"],
              "\x01"
              "\xef\xbf\xbd" +
                  std::string(254, 'x'));  // U+FFFD for the stray byte

    const std::string sheet = host::FormatSheet(character, host::CharacterId{1, 1});
    EXPECT_EQ(sheet.rfind(std::string(256, 'C') + "\n(seed 1, #1)\n", 0), 0u);
    EXPECT_NE(sheet.find("  " + std::string(16, 'T') + ":  \xef\xbf\xbd\xef\xbf\xbd" +
                         std::string(254, 'x') + "\n"),
              std::string::npos);
    EXPECT_EQ(host::CountNotes(character.record.notes), 1u);
}  // the Character releases the node

}  // namespace
