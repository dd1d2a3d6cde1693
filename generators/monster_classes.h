// The class table of MakeIntelligentMonster: the one place that says which 1d20 rolls pick a
// class, the title its steps write and the steps themselves (generators/monster.cpp). Internal
// to the plug-in; the unit tests read it, and hold varns-roll's catalog of the classes
// (host/catalog/classes.h) against it. Constant; any thread.
#pragma once

#include <varnsgen/record.h>

#include <span>

#include "plugin/random.h"

namespace varnsgen {

// Each class clears the scratch entries it uses (entry 0 among them, which the common tail fills),
// writes its title, draws its notes onto the list and sets its pools; it returns the list's new
// tail.
using ClassSteps = SpecNode* (*)(Record&, SpecData* entries, SpecNode* tail, RandomContext&);

// The class by 1d20: the first row whose last roll is not below the roll.
struct ClassRow {
    int last_roll;
    const char* title;  // what the steps write into class_name
    ClassSteps steps;
};

// The rows in roll order; the last ends at 20.
std::span<const ClassRow> MonsterClassTable();

}  // namespace varnsgen
