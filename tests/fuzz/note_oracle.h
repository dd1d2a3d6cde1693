// The fuzz oracle's note counts for the monster's classes, by class title: what each class's list
// holds, written from the documented behaviour and not from the generators' steps. The unit
// tests hold it to cover every class of the vocabulary. Constant; any thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace fuzz_oracle {

struct ClassNotes {
    std::string_view title;
    const char* says;        // the oracle's check, as a failure names it
    std::size_t notes;       // the monster's notes, "Type" and "Skills" included
    bool plus_fitted_limbs;  // one more note for each limb that takes an accessory
};

inline constexpr ClassNotes kClassNotes[] = {
    {"Demonic TW-Cyborg", "cyborg: 12 notes and fitted limbs", 12, true},
    {"Monstrous Ley-Line Walker", "ley-line walker: nine notes", 9, false},
    {"Supernatural Master Psionicist", "master psionicist: fourteen notes", 14, false},
    {"Intelligent Demon Mystic", "demon mystic: eight notes", 8, false},
    {"Monstrous Intelligent Psionic Mage", "psionic mage: fourteen notes", 14, false},
    {"Intelligent Monstrous Predator", "predator class: twelve notes", 12, false},
    {"Monstrous Master Sorcerer", "master sorcerer: twelve notes", 12, false},
};

// The oracle of the class titled `title`, or null when it has none.
constexpr const ClassNotes* FindClassNotes(std::string_view title) {
    for (const ClassNotes& row : kClassNotes) {
        if (row.title == title) return &row;
    }
    return nullptr;
}

}  // namespace fuzz_oracle
