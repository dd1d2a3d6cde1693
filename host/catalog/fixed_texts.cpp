#include "host/catalog/fixed_texts.h"

#include <array>

#include "host/catalog/classes.h"

namespace host {
namespace {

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
    {kMonsterClasses[0].title, "", "a class title"},
    {kMonsterClasses[1].title, "", "a class title"},
    {kMonsterClasses[2].title, "", "a class title"},
    {kMonsterClasses[3].title, "", "a class title"},
    {kMonsterClasses[4].title, "", "a class title"},
    {kMonsterClasses[5].title, "", "a class title"},
    {kMonsterClasses[6].title, "", "a class title"},
    {"Major", "Psionics", "a human's psionic grade"},
    {"Minor", "Psionics", "a human's psionic grade"},
    {"None", "Psionics", "a human's psionic grade"},
}};

}  // namespace

std::span<const FixedText, kFixedTextCount> FixedTexts() {
    return kFixedTexts;
}

}  // namespace host
