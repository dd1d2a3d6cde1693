/*
 * Joins the note texts, the catalog's class titles and the grades into one array at compile time,
 * which FixedTexts hands out as a span. The titles are read from kMonsterClasses, so a change to
 * one there carries over here.
 */
#include "host/catalog/fixed_texts.h"

#include <array>
#include <iterator>

#include "host/catalog/classes.h"

namespace host {
namespace {

// The notes' fixed texts, then every class title (the catalog's classes), then the grades.
constexpr FixedText kNoteTexts[] = {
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
};
constexpr FixedText kGradeTexts[] = {
    {"Major", "Psionics", "a human's psionic grade"},
    {"Minor", "Psionics", "a human's psionic grade"},
    {"None", "Psionics", "a human's psionic grade"},
};
// The header's 9 is written by hand: 6 note texts and 3 grades. A row added to either table stops
// the build here until that number follows.
static_assert(std::size(kNoteTexts) + kMonsterClasses.size() + std::size(kGradeTexts) ==
              kFixedTextCount);

constexpr auto kFixedTexts = [] {
    std::array<FixedText, kFixedTextCount> texts{};
    // `at` runs on through the three loops: with 7 classes, the notes take 0 to 5, the titles 6 to
    // 12 and the grades 13 to 15.
    std::size_t at = 0;
    for (const FixedText& text : kNoteTexts)
        texts[at++] = text;
    for (const MonsterClassRow& row : kMonsterClasses)
        texts[at++] = {row.title, "", "a class title"};
    for (const FixedText& text : kGradeTexts)
        texts[at++] = text;
    return texts;
}();

}  // namespace

std::span<const FixedText, kFixedTextCount> FixedTexts() {
    return kFixedTexts;
}

}  // namespace host
