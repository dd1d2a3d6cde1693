/*
 * Turns a rolled character into JSON in two steps: CharacterJson builds the object and JsonLine
 * writes it as text. Because ordered_json keeps keys in the order they were inserted, the order of
 * the assignments is the order of the output.
 */
#include "host/record_json.h"

namespace host {
namespace {

template <std::size_t N>
nlohmann::ordered_json Ints(const int (&values)[N]) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (int v : values)
        array.push_back(v);
    return array;
}

}  // namespace

nlohmann::ordered_json CharacterJson(const Character& character, const CharacterId& id) {
    const Record& r = character.record;
    nlohmann::ordered_json j;
    j["generator"] = KindName(character.kind);
    j["seed"] = id.seed;
    j["index"] = id.index;
    j["title"] = CharacterTitle(character);
    j["class_name"] = FieldText(r.class_name);
    j["attributes"] = Ints(r.attributes);
    j["creature_score"] = r.creature_score;
    j["ppe"] = r.ppe;
    j["psionic_points"] = r.psionic_points;
    j["vitality"] = r.vitality;
    j["structure_points"] = r.structure_points;
    j["mdc"] = r.mdc;
    j["size"] = r.size;
    j["attacks"] = r.attacks;
    j["bonuses"] = Ints(r.bonuses);
    j["psionic_threshold"] = r.psionic_threshold;
    j["extra_bonuses"] = Ints(r.extra_bonuses);
    j["bonus_input_a"] = r.bonus_input_a;
    j["bonus_input_b"] = r.bonus_input_b;
    // Made an array up front, so that a character with no notes gives [] where a default value
    // would give null.
    nlohmann::ordered_json notes = nlohmann::ordered_json::array();
    for (const SpecNode* node = r.notes; node != nullptr; node = node->next) {
        notes.push_back(
            {{"title", FieldText(node->data.title)}, {"text", FieldText(node->data.text)}});
    }
    j["notes"] = std::move(notes);
    return j;
}

std::string JsonLine(const nlohmann::ordered_json& value) {
    // Indent -1 puts everything on one line; `replace` is needed because the default handler
    // throws on bytes that are not UTF-8.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace host
