#include "host/view/labels.h"

namespace host {

const Labels& DefaultLabels() {
    static const Labels labels{{
        "Attribute 1",
        "Attribute 2",
        "Attribute 3",
        "Attribute 4",
        "Attribute 5",
        "Attribute 6",
        "Attribute 7",
        "Speed",
        "Creature score",
        "PPE",
        "Psionic points",
        "Vitality",
        "Structure points",
        "MDC",
        "Size",
        "Attacks",
        "Bonus 1",
        "Bonus 2",
        "Bonus 3",
        "Bonus 4",
        "Bonus 5",
        "Psionic threshold",
        "Extra bonus 1",
        "Extra bonus 2",
        "Extra bonus 3",
        "Extra bonus 4",
        "Extra bonus 5",
        "Extra bonus 6",
        "Extra bonus 7",
        "Extra bonus 8",
        "Extra bonus 9",
        "Bonus input a",
        "Bonus input b",
    }};
    return labels;
}

}  // namespace host
