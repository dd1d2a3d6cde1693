// A library that exports the human generator and neither of the other two: varns-roll must
// refuse it and name what is missing.
#include <varnsgen/varnsgen.h>

void MakeHumanRCC(Record& record) {
    record.size = 5;
}
