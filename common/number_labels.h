/* The stand-in Common's names for the record's numbers: varnsgen_common_labels, its third export
 * of its own (beside common/take_tables.h), which varns-roll finds by name in the Common module
 * that the plug-in has loaded. Each label comes with a line that explains it, and says for which
 * kinds of character the library's AttributeBonuses writes the number; a Common without the
 * export (the real host's) leaves the host its neutral names ("Bonus 1") and every cell shown.
 * C-compatible: plain structs and cdecl. */
#ifndef VARNSGEN_COMMON_NUMBER_LABELS_H
#define VARNSGEN_COMMON_NUMBER_LABELS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The kinds of character, by the generator that rolls them. */
#define COMMON_KIND_HUMAN 1u    /* MakeHumanRCC */
#define COMMON_KIND_PREDATOR 2u /* MakePredator */
#define COMMON_KIND_MONSTER 4u  /* MakeIntelligentMonster */

typedef struct CommonLabel {
    /* The host's key for the number: "attribute_1", "speed", "ppe", "bonus_3", "extra_bonus_9",
     * or "bonuses" and "extra_bonuses" for the headings of the two bonus blocks. */
    const char* key;
    /* The label, at most 32 bytes of UTF-8 once its braces are filled: "{key}" stands for the
     * label of another key ("{attribute_1} bonus"), "{{" and "}}" for a brace each. */
    const char* pattern;
    /* One line that explains the number to a player, its braces as the pattern's. */
    const char* description;
    /* COMMON_KIND_* of every kind whose AttributeBonuses call writes the number; 0 for one that
     * the library never writes. */
    uint32_t writes;
} CommonLabel;

typedef struct CommonLabels {
    const CommonLabel* labels;
    uint32_t count;
} CommonLabels;

#define COMMON_LABELS_NAME "varnsgen_common_labels"

/* The library's labels: constant, the same on every call, valid while the library is loaded.
 * Any thread. */
const CommonLabels* varnsgen_common_labels(void);

typedef const CommonLabels* (*CommonLabelsFunction)(void);

#ifdef __cplusplus
}

#include <array>
#include <cstddef>

/* Rows of any type with the four fields of a CommonLabel, in its order, as the export's rows;
 * made at compile time. */
template <typename Row, std::size_t N>
constexpr std::array<CommonLabel, N> CommonLabelsOf(const Row (&rows)[N]) {
    std::array<CommonLabel, N> labels{};
    for (std::size_t i = 0; i < N; ++i)
        labels[i] = {rows[i].key, rows[i].pattern, rows[i].description, rows[i].writes};
    return labels;
}
#endif

#endif
