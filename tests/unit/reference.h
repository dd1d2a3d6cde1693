// The unit suite's own account of what the plug-in does: a reference random source, and models
// of the three generators that say, for a seed and the answers the rules double is scripted to
// give, which fields a call writes, which rules calls it makes and which notes it leaves.
#pragma once

#include <varnsgen/record.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/reference_random.h"
#include "tests/support/rules_double.h"

namespace unit {

using reference::FindSeed;
using reference::Lcg;

// A note as it must appear in the list.
struct NoteRef {
    enum Kind {
        kStrings,  // only the title and text strings are fixed (the head "Type" note)
        kDrawn,    // all 272 bytes of the `nth` call of `op`, as the double filled the entry
        kWritten,  // scratch entry `entry` as the last Find left it (cleared if none did, or
                   // `cleared` is set), with `title` and `text` written over it with their NULs
    };
    Kind kind = kStrings;
    std::string title;
    std::string text;
    rules_double::Op op = rules_double::Op::Speed;
    int nth = 0;
    int entry = 0;
    bool cleared = false;
};

NoteRef Strings(std::string title, std::string text);
NoteRef Drawn(rules_double::Op op, int nth);
NoteRef Written(int entry, std::string title, std::string text, bool cleared = false);

// The three blocks as AttributeBonuses must see them.
struct BonusView {
    int attributes[8];
    int bonuses[5];
    int extra_bonuses[9];
};

// What one call must do.
struct Expected {
    std::vector<std::string> calls;  // in the form of CallStrings() (harness.h)
    std::vector<NoteRef> notes;
    std::vector<BonusView> bonus_calls;
    int draws = 0;
    // Rolls that pick a branch, for seed searches.
    int raw_attributes[8] = {};  // human: the 3d6 before the extra dice
    int grade_roll = 0;          // human: 1d100
    int size_roll = 0;           // predator 1d10 row, monster 1d20 roll
    int horns = 0;
    int class_roll = 0;     // monster
    int strength_test = 0;  // monster: the 1d20 that picks attributes[6]'s dice
    int predator_size_row = 0;
};

// Answers the scripted double gives a predator, and what follows from them.
struct PredatorPlan {
    int damage_draws = 1;  // pairs drawn; the last one stands
    int ability_draws = 1;
    int magic_draws = 1;
    std::string damage[2] = {"FindDamage #1", "FindDamage #2"};  // the accepted pair's texts
    std::string abilities[2] = {"FindAbilities #1", "FindAbilities #2"};
    int speed = 17;
};

struct MonsterPlan {
    PredatorPlan predator;
    std::string limbs[2] = {"FindBionicLimb #1", "FindBionicLimb #2"};
    int cyber_draws = 1;
    int batch_draws[2] = {1, 1};  // psionicist: rolled category, then category 3
    int mystic_draws = 1;
    int mage_draws[4] = {1, 1, 1, 1};
    int speed = 17;  // the monster's own Speed() (after the predator's, in that class)
};

// The hook the harness installs in the double's AttributeBonuses, which writes into all three
// blocks; the models apply it to the expected record.
void BonusHook(int* attributes, int* bonuses, int* extra_bonuses, int input_a, int input_b);

// Each model rolls on `rng` as the generator must, writes the expected fields into `record`
// (a copy of the host's record) and fills `expected`.
void ModelHuman(Lcg& rng, Record& record, Expected& expected);
void ModelPredator(Lcg& rng, Record& record, Expected& expected, const PredatorPlan& plan);
void ModelMonster(Lcg& rng, Record& record, Expected& expected, const MonsterPlan& plan);

// The model run from `seed` on a scratch record, for seed searches.
Expected HumanAt(std::uint32_t seed);
Expected PredatorAt(std::uint32_t seed, const PredatorPlan& plan = {});
Expected MonsterAt(std::uint32_t seed, const MonsterPlan& plan = {});

// The model of one monster class: what the documented behaviour says of it, written here on its
// own (the models read the list of classes from the vocabulary, never the generators' steps).
struct ClassCall;
struct ClassModel {
    const char* title;
    int last_roll;        // the 1d20 picks it from the row before's last roll + 1
    int notes;            // the monster's notes, "Type" and "Skills" included (the cyborg's most)
    int draws;            // the class steps' own draws, the predator steps' aside
    bool predator_steps;  // it runs MakePredator's steps
    void (*model)(ClassCall&);
};

// Every class model, in class table order.
std::span<const ClassModel> ClassModels();
// The model of the class titled `title`, or null when there is none.
const ClassModel* FindClassModel(std::string_view title);
// The model of the class a 1d20 class roll picks, by the models' own rolls.
const ClassModel& ClassModelOfRoll(int roll);

}  // namespace unit
