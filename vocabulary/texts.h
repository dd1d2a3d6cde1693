// The fixed texts the generators write: the three "Type" notes, the predator's "Notes" note,
// the cyborg's two "Note" notes, the class titles (vocabulary/monster_classes.h) and the human's
// psionic grades, with the titles of their notes. A rules file's [texts] gives a text of its own
// for any of them, which varns-roll shows in its place. Constant; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "vocabulary/monster_classes.h"

namespace vocabulary {

// The note titles the generators write themselves.
inline constexpr char kTypeTitle[] = "Type";
inline constexpr char kNotesTitle[] = "Notes";
inline constexpr char kNoteTitle[] = "Note";
inline constexpr char kSkillsTitle[] = "Skills";
inline constexpr char kPsionicsTitle[] = "Psionics";

// The "Type" notes' texts.
inline constexpr char kHumanType[] = "The Varns Creator Simple Human";
inline constexpr char kPredatorType[] = "The Varns Creator Random Predator";
inline constexpr char kMonsterType[] = "The Varns Creator Random Intelligent Supernatural Demon";

inline constexpr char kPredatorNotes[] =
    "See Varns: RPG for info on attributes, all non-normal attributes are detailed in the help "
    "file";
inline constexpr char kCyborgBatteries[] =
    "All Bionics and Cybernetics are powered by PPE batteries and last as long as the normal "
    "enhancements would";
inline constexpr char kCyborgNoPowers[] = "The Demonic TW/Cyborg has none of the special TW Powers";

// A human's psionic grade, by its 1d100.
inline constexpr char kMajorGrade[] = "Major";
inline constexpr char kMinorGrade[] = "Minor";
inline constexpr char kNoGrade[] = "None";

struct FixedText {
    std::string_view text;        // as the generator writes it
    std::string_view note_title;  // the title of the note it is the text of; "" for a class title
    std::string_view what;        // what it is, for a person: "the human's Type note"
};

namespace texts_detail {

inline constexpr FixedText kNoteTexts[] = {
    {kHumanType, kTypeTitle, "the human's Type note"},
    {kPredatorType, kTypeTitle, "the predator's Type note"},
    {kMonsterType, kTypeTitle, "the monster's Type note"},
    {kPredatorNotes, kNotesTitle, "the predator's Notes note"},
    {kCyborgBatteries, kNoteTitle, "the cyborg's first Note"},
    {kCyborgNoPowers, kNoteTitle, "the cyborg's second Note"},
};
inline constexpr FixedText kGradeTexts[] = {
    {kMajorGrade, kPsionicsTitle, "a human's psionic grade"},
    {kMinorGrade, kPsionicsTitle, "a human's psionic grade"},
    {kNoGrade, kPsionicsTitle, "a human's psionic grade"},
};

}  // namespace texts_detail

inline constexpr std::size_t kFixedTextCount = std::size(texts_detail::kNoteTexts) +
                                               kMonsterClasses.size() +
                                               std::size(texts_detail::kGradeTexts);

// Every fixed text: the note texts, every class title, then the grades.
inline constexpr auto kFixedTexts = [] {
    std::array<FixedText, kFixedTextCount> texts{};
    std::size_t at = 0;
    for (const FixedText& text : texts_detail::kNoteTexts)
        texts[at++] = text;
    for (const MonsterClass& row : kMonsterClasses)
        texts[at++] = {row.title, "", "a class title"};
    for (const FixedText& text : texts_detail::kGradeTexts)
        texts[at++] = text;
    return texts;
}();

}  // namespace vocabulary
