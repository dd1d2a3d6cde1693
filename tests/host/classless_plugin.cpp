// A plug-in whose monsters are of no known class: varns-roll's --class must give up.
#include <varnsgen/varnsgen.h>

#include <cstring>

void MakeHumanRCC(Record&) {}
void MakePredator(Record&) {}
void MakeIntelligentMonster(Record& record) {
    std::strcpy(record.class_name, "Nobody in Particular");
}
