// The fixed texts the generators write (vocabulary/texts.h), as varns-roll reads them: a rules
// file's [texts] gives a text of its own for any of them, which the view shows in its place; the
// record keeps the generator's bytes. Constant tables; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "host/catalog/fields.h"
#include "host/catalog/kinds.h"
#include "vocabulary/texts.h"

namespace host {

using vocabulary::FixedText;
using vocabulary::kFixedTextCount;

// Every fixed text: the three Type notes, the predator's Notes note, the cyborg's two Note
// notes, every class title and the human's three psionic grades.
constexpr std::span<const FixedText, kFixedTextCount> FixedTexts() {
    return vocabulary::kFixedTexts;
}

// The host's own words that a rules file's [texts] may rename too: the kinds' titles, the
// headings of the numbers on the cards, and the titles of the generators' fixed notes (shown in
// the formats a person reads; JSON and CSV keep the record's titles).
enum class WordKind { kind_title, heading, note_title };

struct HostWord {
    std::string_view word;
    WordKind kind;
    std::string_view what;  // for a person: "the human's title"
};

inline constexpr std::array<HostWord, 11> kHostWords = {{
    {kKindRows[0].title, WordKind::kind_title, "the human's title"},
    {kKindRows[1].title, WordKind::kind_title, "the predator's title"},
    {kKindRows[2].title, WordKind::kind_title, "a monster's title where its class gives none"},
    {FixedGroupHeading(FieldGroup::attributes), WordKind::heading, "the attributes' heading"},
    {FixedGroupHeading(FieldGroup::pools), WordKind::heading, "the pools' heading"},
    {FixedGroupHeading(FieldGroup::body), WordKind::heading, "the body's heading"},
    {vocabulary::kTypeTitle, WordKind::note_title, "the Type note's title"},
    {vocabulary::kPsionicsTitle, WordKind::note_title, "the human's psionics note's title"},
    {vocabulary::kNotesTitle, WordKind::note_title, "the predator's Notes note's title"},
    {vocabulary::kNoteTitle, WordKind::note_title, "the cyborg's Note notes' title"},
    {vocabulary::kSkillsTitle, WordKind::note_title, "a monster's Skills note's title"},
}};
inline constexpr std::size_t kHostWordCount = kHostWords.size();

// The position of `word` in kHostWords of `kind`, or kHostWordCount.
constexpr std::size_t HostWordOf(std::string_view word, WordKind kind) {
    for (std::size_t i = 0; i < kHostWords.size(); ++i)
        if (kHostWords[i].word == word && kHostWords[i].kind == kind) return i;
    return kHostWordCount;
}

}  // namespace host
