/*
 * Holds the generators' fixed texts, each with the title of the note it stands in and a phrase
 * that describes it. A row's position is its identity: Labels::texts holds a rules file's
 * replacements at the same positions, so the two must keep one order.
 */
#include "host/view/fixed_texts.h"

#include <array>

namespace host {
namespace {

// The view matches text and note title byte for byte, so a letter changed here ends the match
// without any error. An empty title marks a text that stands as the class name.
constexpr std::array<FixedText, kFixedTextCount> kFixedTexts = {{
    {"The Varns Creator Simple Human", "Type", "the human's Type note"},
    {"The Varns Creator Random Predator", "Type", "the predator's Type note"},
    {"The Varns Creator Random Intelligent Supernatural Demon", "Type", "the monster's Type note"},
    {"See Varns: RPG for info on attributes, all non-normal attributes are detailed in the help "
     "file",
     "Notes", "the predator's Notes note"},
    {"All Bionics and Cybernetics are powered by PPE batteries and last as long as the normal "
     "enhancements would",
     "Note", "the cyborg's first Note"},
    {"The Demonic TW/Cyborg has none of the special TW Powers", "Note", "the cyborg's second Note"},
    {"Demonic TW-Cyborg", "", "a class title"},
    {"Monstrous Ley-Line Walker", "", "a class title"},
    {"Supernatural Master Psionicist", "", "a class title"},
    {"Intelligent Demon Mystic", "", "a class title"},
    {"Monstrous Intelligent Psionic Mage", "", "a class title"},
    {"Intelligent Monstrous Predator", "", "a class title"},
    {"Monstrous Master Sorcerer", "", "a class title"},
    {"Major", "Psionics", "a human's psionic grade"},
    {"Minor", "Psionics", "a human's psionic grade"},
    {"None", "Psionics", "a human's psionic grade"},
}};

}  // namespace

std::span<const FixedText, kFixedTextCount> FixedTexts() {
    return kFixedTexts;
}

}  // namespace host
