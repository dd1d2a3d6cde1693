/*
 * Replays the rolls of three generators (human, predator, monster) on a seeded random source and
 * records the fields, rules calls and notes that must result. Each model writes fields straight
 * into a record and appends to an Expected, whose notes mostly refer to rules calls by their
 * number. The plans supply the scripted answers, since redraw counts and accepted texts cannot
 * come from the dice. A monster picks a row of the class table by its class roll, and the row's
 * function runs between the monster's first and last steps, sharing state through a ClassCall. All
 * rolls share one generator, so moving a single roll changes the values after it.
 */
#include "tests/unit/reference.h"

#include <cstring>
#include <iterator>

namespace unit {
namespace {

using rules_double::Op;

// Writes a fixed text and its NUL, nothing more.
template <std::size_t N>
void Put(char (&field)[N], const char* text) {
    // Bytes behind the NUL keep their old values; the field is not padded with zeros. The text and
    // its NUL must fit in N bytes.
    std::memcpy(field, text, std::strlen(text) + 1);
}

// The leading space lets the result follow an op name directly: "FindSpells" + E(2) gives
// "FindSpells e2".
std::string E(int entry) {
    return " e" + std::to_string(entry);
}

std::string FindCall(const char* op, int entry) {
    return op + E(entry);
}

// Records the three blocks as they stand before the call, then applies the hook to the record.
// With the order reversed, the expected view would already hold the hook's changes.
void ExpectBonuses(Record& record, Expected& expected) {
    expected.calls.push_back("AttributeBonuses");
    BonusView view;
    std::memcpy(view.attributes, record.attributes, sizeof view.attributes);
    std::memcpy(view.bonuses, record.bonuses, sizeof view.bonuses);
    std::memcpy(view.extra_bonuses, record.extra_bonuses, sizeof view.extra_bonuses);
    expected.bonus_calls.push_back(view);
    BonusHook(record.attributes, record.bonuses, record.extra_bonuses, record.bonus_input_a,
              record.bonus_input_b);
}

// A pair of indexed draws (FindDamage, FindAbilities), `draws` times; returns the number of the
// accepted pair's first call.
int IndexedPairs(Expected& expected, const char* op, int draws, int calls_before) {
    for (int i = 0; i < draws; ++i) {
        expected.calls.push_back(std::string(op) + " e0 s0");
        expected.calls.push_back(std::string(op) + " e1 s1");
    }
    // Call numbers count from 1, per op. With 3 draws and no calls before, the calls are 1 to 6
    // and the accepted pair is 5 and 6, so this returns 5.
    return calls_before + 2 * draws - 1;
}

constexpr char kBatteries[] =
    "All Bionics and Cybernetics are powered by PPE batteries and last as long as the normal "
    "enhancements would";
constexpr char kNoPowers[] = "The Demonic TW/Cyborg has none of the special TW Powers";
constexpr char kPredatorNotes[] =
    "See Varns: RPG for info on attributes, all non-normal attributes are detailed in the help "
    "file";

// Maps a limb's text to the number passed to FindBionicAccessory. The match is exact, and -1 means
// the limb gets no accessory call.
int LimbValue(const std::string& text) {
    if (text == "Hand- 10MDC") return 0;
    if (text == "Hand and Arm- 50MDC") return 1;
    if (text == "Leg and Foot- 85MDC") return 3;
    return -1;
}

}  // namespace

NoteRef Strings(std::string title, std::string text) {
    NoteRef note;
    note.kind = NoteRef::kStrings;
    note.title = std::move(title);
    note.text = std::move(text);
    return note;
}

// `nth` counts only calls of `op`, starting at 1. The note stays tied to that call's bytes even
// when a later call reuses the same scratch entry.
NoteRef Drawn(Op op, int nth) {
    NoteRef note;
    note.kind = NoteRef::kDrawn;
    note.op = op;
    note.nth = nth;
    return note;
}

NoteRef Written(int entry, std::string title, std::string text, bool cleared) {
    NoteRef note;
    note.kind = NoteRef::kWritten;
    note.entry = entry;
    note.title = std::move(title);
    note.text = std::move(text);
    note.cleared = cleared;
    return note;
}

// Touches one slot in each block, so a block that is not passed through shows up. The first adds
// to the rolled value, while the other two overwrite the last slot of their blocks.
void BonusHook(int* attributes, int* bonuses, int* extra_bonuses, int input_a, int input_b) {
    attributes[0] += 1000;
    bonuses[4] = input_a + 1;
    extra_bonuses[8] = input_b - 1;
}

void ModelHuman(Lcg& rng, Record& r, Expected& x) {
    // All eight 3d6 come before any extra die. Rolling an extra die inside this loop would shift
    // the later attributes' draws.
    for (int i = 0; i < 8; ++i)
        r.attributes[i] = x.raw_attributes[i] = rng.Roll(3, 6);
    for (int& attribute : r.attributes) {
        // Tests the value before the bonus, once: a 16 becomes 17 to 22 and gets no second die.
        // The number of draws therefore depends on the seed.
        if (attribute >= 16) attribute += rng.Roll(1, 6);
    }
    // Uses attributes[5] after its extra die, so this must follow the loop above.
    r.vitality = rng.Roll(1, 6) + r.attributes[5];
    r.ppe = rng.Roll(2, 6);
    r.size = rng.Roll(1, 2) + 4;
    r.psionic_threshold = 15;
    x.notes.push_back(Strings("Type", "The Varns Creator Simple Human"));
    const int grade = x.grade_roll = rng.Roll(1, 100);
    const char* text = "None";
    // Rolls 1 to 9 give "Major", 10 to 24 "Minor" and 25 to 100 "None". With "None" no dice are
    // rolled and psionic_points keeps the value the record came with.
    if (grade < 10) {
        text = "Major";
        r.psionic_points = rng.Roll(4, 6) + r.attributes[1];
        r.psionic_threshold = 12;
    } else if (grade < 25) {
        text = "Minor";
        r.psionic_points = rng.Roll(2, 6) + r.attributes[1];
        r.psionic_threshold = 12;
    }
    x.notes.push_back(Written(0, "Psionics", text));
    ExpectBonuses(r, x);
    x.draws = rng.draws();
}

// Also runs inside a monster call, through ModelPredatorClass, so it must not assume a fresh
// generator.
void ModelPredator(Lcg& rng, Record& r, Expected& x, const PredatorPlan& plan) {
    // The generator may already have been used by a monster's first steps; the difference taken at
    // the end counts this model's draws alone.
    const int draws_before = rng.draws();
    r.class_name[0] = '\0';
    r.attributes[0] = rng.Roll(2, 4, 4);
    r.attributes[1] = rng.Roll(1, 6, 6);
    r.attributes[2] = rng.Roll(1, 6, 3);
    r.attributes[3] = rng.Roll(3, 6, 12);
    r.attributes[4] = rng.Roll(2, 6, 12);
    r.attributes[5] = rng.Roll(4, 4, 12);
    r.attributes[6] = rng.Roll(2, 4);
    x.calls.push_back("Speed");
    r.attributes[7] = plan.speed;
    r.structure_points = 0;
    r.mdc = rng.Roll(2, 4, 0, 10);
    r.creature_score = rng.Roll(3, 4, 4);
    r.ppe = rng.Roll(1, 4, 0, 10);
    r.psionic_points = rng.Roll(2, 6);
    const int row = x.size_roll = x.predator_size_row = rng.Roll(1, 10);
    static const int kSizes[10] = {5, 6, 7, 10, 12, 15, 18, 20, 22, 25};
    // The roll is 1-based and the table 0-based: row 7 reads kSizes[6], which is 18.
    r.size = kSizes[row - 1];
    // Rows 5 to 8 add 1 to 4 six-sided dice, so row 7 adds 3d6. Rows 1 to 4 add nothing and draw
    // nothing.
    if (row >= 5 && row <= 8) r.mdc += rng.Roll(row - 4, 6);
    if (row == 9) r.mdc += rng.Roll(6, 6);
    if (row == 10) r.mdc += rng.Roll(1, 6, 0, 10);
    r.attacks = rng.Roll(1, 4);
    x.notes.push_back(Strings("Type", "The Varns Creator Random Predator"));

    const int damage = IndexedPairs(x, "FindDamage", plan.damage_draws, 0);
    // Only the accepted pair counts; rejected pairs leave no effect on the fields. Both texts are
    // checked, so two horns roll 3d6 twice, and these rolls must come before the 1d4 for
    // bonuses[0].
    for (const std::string& text : plan.damage) {
        if (text == "1d6+1MD: 1d4+1 Tentacles for arms") r.creature_score += 1;
        if (text == "1d4MD: Tail- Prehensile" || text == "2d6MD: Tail- Clawed") r.attacks += 1;
        if (text == "3d4MD: Horn- Triceratop's crown") {
            r.mdc += rng.Roll(3, 6);
            ++x.horns;
        }
    }
    x.notes.push_back(Drawn(Op::FindDamage, damage));
    x.notes.push_back(Drawn(Op::FindDamage, damage + 1));

    const int abilities = IndexedPairs(x, "FindAbilities", plan.ability_draws, 0);
    // Counts 0, 1 or 2 matches, added later to the 1d4 of bonuses[0], which so ranges from 1 to 6.
    const int hearing =
        int{plan.abilities[0] == "Great Hearing"} + int{plan.abilities[1] == "Great Hearing"};
    x.notes.push_back(Drawn(Op::FindAbilities, abilities));
    x.notes.push_back(Drawn(Op::FindAbilities, abilities + 1));

    for (int i = 0; i < plan.magic_draws; ++i) {
        x.calls.push_back("FindMagic e0");
        x.calls.push_back("FindMagic e1");
    }
    // The last pair stands: with 3 draws there are 6 calls, and the notes are calls 5 and 6.
    x.notes.push_back(Drawn(Op::FindMagic, 2 * plan.magic_draws - 1));
    x.notes.push_back(Drawn(Op::FindMagic, 2 * plan.magic_draws));

    x.calls.push_back("FindFood e0");
    x.calls.push_back("FindOrientation e1");
    x.notes.push_back(Drawn(Op::FindFood, 1));
    x.notes.push_back(Drawn(Op::FindOrientation, 1));
    x.calls.push_back("FindWeakness e0");
    x.notes.push_back(Drawn(Op::FindWeakness, 1));
    // Entry 0 was last filled by FindWeakness, so the bytes this note's title and text do not
    // cover are those of that call.
    x.notes.push_back(Written(0, "Notes", kPredatorNotes));

    r.bonuses[0] = rng.Roll(1, 4) + hearing;
    r.bonuses[1] = 1;
    ExpectBonuses(r, x);
    x.draws = rng.draws() - draws_before;
}

// One monster class's call as the model sees it.
struct ClassCall {
    Lcg& rng;
    Record& r;
    Expected& x;
    const MonsterPlan& plan;
    const char* title;
    bool skills_cleared = false;
};

namespace {

// Spells 0 to count-1, each with a fresh 1d4 level rolled just before its call.
void ModelSpells(ClassCall& c, int count) {
    for (int i = 0; i < count; ++i) {
        // The level must be rolled even though it only appears in the call text: it uses a draw.
        // For i = 2 and a level of 3 the call reads "FindSpells e2 2 3".
        const int level = c.rng.Roll(1, 4);
        c.x.calls.push_back("FindSpells" + E(i) + " " + std::to_string(i) + " " +
                            std::to_string(level));
        c.x.notes.push_back(Drawn(Op::FindSpells, i + 1));
    }
}

void ModelCyborg(ClassCall& c) {
    Expected& x = c.x;
    Put(c.r.class_name, c.title);
    x.calls.push_back("FindBionicLimb e0");
    x.calls.push_back("FindBionicLimb e1");
    x.notes.push_back(Drawn(Op::FindBionicLimb, 1));
    x.notes.push_back(Drawn(Op::FindBionicLimb, 2));
    // Counts the accessory calls made so far, because a skipped limb makes the later calls move up
    // by one.
    int accessories = 0;
    for (int limb = 0; limb < 2; ++limb) {
        const int value = LimbValue(c.plan.limbs[limb]);
        if (value < 0) continue;
        // The entry follows the limb's position, not the count. If only the second limb is known,
        // as "Leg and Foot- 85MDC", the call is "FindBionicAccessory e3 3" and its note is call 1.
        x.calls.push_back("FindBionicAccessory" + E(2 + limb) + " " + std::to_string(value));
        x.notes.push_back(Drawn(Op::FindBionicAccessory, ++accessories));
    }
    x.calls.push_back("FindBionicAccessory e0 4");
    x.notes.push_back(Drawn(Op::FindBionicAccessory, accessories + 1));
    for (int i = 0; i < c.plan.cyber_draws; ++i) {
        x.calls.push_back("FindCyberneticAccessory e1");
        x.calls.push_back("FindCyberneticAccessory e2");
    }
    x.notes.push_back(Drawn(Op::FindCyberneticAccessory, 2 * c.plan.cyber_draws - 1));
    x.notes.push_back(Drawn(Op::FindCyberneticAccessory, 2 * c.plan.cyber_draws));
    ModelSpells(c, 3);
    // Entry 3 holds the second limb's accessory if there was one, and is otherwise cleared. No
    // call in this class fills entry 4, so the next note starts from a cleared entry.
    x.notes.push_back(Written(3, "Note", kBatteries));
    x.notes.push_back(Written(4, "Note", kNoPowers));
    c.r.ppe = c.rng.Roll(1, 6, 0, 10);
    c.r.psionic_threshold = 15;
}

void ModelLeyLineWalker(ClassCall& c) {
    Put(c.r.class_name, c.title);
    ModelSpells(c, 7);
    c.r.ppe = c.rng.Roll(2, 4, 0, 10, 10);
    c.r.psionic_threshold = 15;
}

void ModelMasterPsionicist(ClassCall& c) {
    Expected& x = c.x;
    Put(c.r.class_name, c.title);
    // Gives category 0, 1 or 2. Category 3 is kept for the second batch, so the two batches cannot
    // share a category.
    const int category = c.rng.Roll(1, 3) - 1;
    int drawn = 0;
    for (int batch = 0; batch < 2; ++batch) {
        const std::string cat = " " + std::to_string(batch == 0 ? category : 3);
        for (int n = 0; n < c.plan.batch_draws[batch]; ++n) {
            for (int i = 0; i < 6; ++i)
                x.calls.push_back("FindPsionic" + E(i) + cat);
            x.calls.push_back("Compare6 e0 e1 e2 e3 e4 e5");
        }
        // Runs on across both batches, since call numbers do not restart. With batch_draws {2, 1}
        // it is 12 and then 18, so the notes are calls 7 to 12 and 13 to 18.
        drawn += 6 * c.plan.batch_draws[batch];
        for (int i = 0; i < 6; ++i)
            x.notes.push_back(Drawn(Op::FindPsionic, drawn - 5 + i));
    }
    c.r.psionic_points = c.rng.Roll(3, 4, 0, 10);
    c.r.ppe = c.rng.Roll(4, 6);
    c.r.psionic_threshold = 10;
}

void ModelDemonMystic(ClassCall& c) {
    Expected& x = c.x;
    Put(c.r.class_name, c.title);
    for (int n = 0; n < c.plan.mystic_draws; ++n) {
        for (int i = 0; i < 5; ++i)
            x.calls.push_back(FindCall("FindMagic", i));
        x.calls.push_back("Compare5 e0 e1 e2 e3 e4");
    }
    // Picks the last round of five: with 2 rounds the notes are calls 6 to 10.
    for (int i = 0; i < 5; ++i)
        x.notes.push_back(Drawn(Op::FindMagic, 5 * c.plan.mystic_draws - 4 + i));
    x.calls.push_back("FindWeakness e5");
    x.notes.push_back(Drawn(Op::FindWeakness, 1));
    c.r.ppe = c.rng.Roll(2, 4, 0, 10);
    // Adds to the mdc that ModelMonster rolled before the class was picked; assigning here would
    // lose that roll.
    c.r.mdc += c.rng.Roll(2, 6, 0, 10);
    c.r.psionic_threshold = 15;
}

void ModelPsionicMage(ClassCall& c) {
    Expected& x = c.x;
    Put(c.r.class_name, c.title);
    int drawn = 0;
    for (int cat = 0; cat < 4; ++cat) {
        for (int n = 0; n < c.plan.mage_draws[cat]; ++n) {
            // Each category has its own two entries: category 3 uses e6 and e7. A redraw repeats
            // only its own category's pair.
            x.calls.push_back("FindPsionic" + E(2 * cat) + " " + std::to_string(cat));
            x.calls.push_back("FindPsionic" + E(2 * cat + 1) + " " + std::to_string(cat));
        }
        drawn += 2 * c.plan.mage_draws[cat];
        x.notes.push_back(Drawn(Op::FindPsionic, drawn - 1));
        x.notes.push_back(Drawn(Op::FindPsionic, drawn));
    }
    // The level is fixed at 2 and draws nothing, which is why ModelSpells cannot be used here.
    for (int i = 0; i < 4; ++i) {
        x.calls.push_back("FindSpells" + E(i) + " " + std::to_string(i) + " 2");
        x.notes.push_back(Drawn(Op::FindSpells, i + 1));
    }
    c.r.psionic_points = c.rng.Roll(2, 4, 0, 10);
    c.r.ppe = c.rng.Roll(2, 4, 0, 10);
    c.r.psionic_threshold = 12;
}

// The predator's notes behind our "Type", its own "Type" released.
void ModelPredatorClass(ClassCall& c) {
    Expected& x = c.x;
    // A separate Expected keeps the predator's own "Type" note and roll fields out of the
    // monster's; the parts that carry over are copied below.
    Expected predator;
    ModelPredator(c.rng, c.r, predator, c.plan.predator);
    x.calls.insert(x.calls.end(), predator.calls.begin(), predator.calls.end());
    x.notes.insert(x.notes.end(), predator.notes.begin() + 1, predator.notes.end());
    x.bonus_calls = predator.bonus_calls;
    x.horns = predator.horns;
    // The monster's own 1d20 later goes into size_roll, so the predator's row is kept in a field
    // of its own.
    x.predator_size_row = predator.size_roll;
    // Must follow ModelPredator, which empties class_name. The ppe and psionic_threshold below
    // likewise replace or complete what the predator steps left.
    Put(c.r.class_name, c.title);
    c.r.ppe = c.rng.Roll(1, 6, 0, 10);
    c.r.psionic_threshold = 15;
    c.skills_cleared = true;
}

void ModelMasterSorcerer(ClassCall& c) {
    Put(c.r.class_name, c.title);
    // Entry 0 is filled again by the first spell, but the note still means the FindMagic call.
    c.x.calls.push_back("FindMagic e0");
    c.x.notes.push_back(Drawn(Op::FindMagic, 1));
    ModelSpells(c, 9);
    c.r.ppe = c.rng.Roll(3, 6, 0, 10, 10);
    c.r.psionic_threshold = 15;
}

// Each class as the documented behaviour gives it, in class table order.
const ClassModel kClassModels[] = {
    {"Demonic TW-Cyborg", 2, 14, 4, false, ModelCyborg},
    {"Monstrous Ley-Line Walker", 4, 9, 9, false, ModelLeyLineWalker},
    {"Supernatural Master Psionicist", 7, 14, 8, false, ModelMasterPsionicist},
    {"Intelligent Demon Mystic", 10, 8, 4, false, ModelDemonMystic},
    {"Monstrous Intelligent Psionic Mage", 14, 14, 4, false, ModelPsionicMage},
    {"Intelligent Monstrous Predator", 17, 12, 1, true, ModelPredatorClass},
    {"Monstrous Master Sorcerer", 20, 12, 12, false, ModelMasterSorcerer},
};

}  // namespace

std::span<const ClassModel> ClassModels() {
    return kClassModels;
}

const ClassModel* FindClassModel(std::string_view title) {
    for (const ClassModel& model : kClassModels) {
        if (title == model.title) return &model;
    }
    return nullptr;
}

// Returns the first row whose last_roll is not below the roll, so the table must stay in ascending
// order. Roll 7 gives the psionicist and 8 the mystic; a roll above 20 falls back to the last row.
const ClassModel& ClassModelOfRoll(int roll) {
    for (const ClassModel& model : kClassModels) {
        if (roll <= model.last_roll) return model;
    }
    return std::end(kClassModels)[-1];
}

void ModelMonster(Lcg& rng, Record& r, Expected& x, const MonsterPlan& plan) {
    x.notes.push_back(Strings("Type", "The Varns Creator Random Intelligent Supernatural Demon"));
    // These two rolls precede the class steps, which may replace them or add to them. They must be
    // drawn even when the class overwrites the result.
    r.psionic_points = rng.Roll(2, 6);
    r.mdc = rng.Roll(1, 6, 0, 10);
    x.class_roll = rng.Roll(1, 20);
    const ClassModel& model = ClassModelOfRoll(x.class_roll);
    ClassCall call{rng, r, x, plan, model.title};
    model.model(call);

    // Written over entry 0 as the class steps left it, unless the predator class asked for a
    // cleared one.
    x.notes.push_back(Written(0, "Skills", "", call.skills_cleared));
    // Replaces the attributes a predator class wrote, including the 1000 its bonus hook added to
    // attributes[0].
    r.attributes[0] = rng.Roll(3, 4, 4);
    r.attributes[1] = rng.Roll(3, 6);
    r.attributes[2] = rng.Roll(4, 4, 10);
    r.attributes[3] = rng.Roll(3, 6, 10);
    r.attributes[4] = rng.Roll(2, 6, 8);
    r.attributes[5] = rng.Roll(4, 4, 10);
    x.strength_test = rng.Roll(1, 20);
    // A 1 on the 1d20 rolls two dice here and any other result one, so the later draws shift with
    // it.
    r.attributes[6] = x.strength_test == 1 ? rng.Roll(2, 6, 12) : rng.Roll(1, 4);
    x.calls.push_back("Speed");
    r.attributes[7] = plan.speed;
    r.creature_score = rng.Roll(3, 4, 4);
    r.structure_points = 0;
    const int size = x.size_roll = rng.Roll(1, 20);
    static const int kSizes[20] = {5, 5, 6,  6,  6,  6,  7,  7,  7,  8,
                                   8, 8, 10, 10, 12, 12, 15, 15, 20, 20};
    // Roll 15 reads kSizes[14], which is 12, and adds 1d6 to mdc below; roll 14 gives 10 and adds
    // nothing.
    r.size = kSizes[size - 1];
    if (size >= 15 && size <= 16) r.mdc += rng.Roll(1, 6);
    if (size >= 17 && size <= 18) r.mdc += rng.Roll(2, 6);
    if (size >= 19) r.mdc += rng.Roll(4, 6);
    r.attacks = rng.Roll(1, 4, 1);
    ExpectBonuses(r, x);
    // Counts from the generator's creation, class steps included, so the caller must pass a fresh
    // one.
    x.draws = rng.draws();
}

Expected HumanAt(std::uint32_t seed) {
    Lcg rng(seed);
    // Starts zeroed, so a field the model does not write stays 0. The record is dropped; only the
    // rolls and expectations are returned.
    Record record{};
    Expected expected;
    ModelHuman(rng, record, expected);
    return expected;
}

Expected PredatorAt(std::uint32_t seed, const PredatorPlan& plan) {
    Lcg rng(seed);
    Record record{};
    Expected expected;
    ModelPredator(rng, record, expected, plan);
    return expected;
}

Expected MonsterAt(std::uint32_t seed, const MonsterPlan& plan) {
    Lcg rng(seed);
    Record record{};
    Expected expected;
    ModelMonster(rng, record, expected, plan);
    return expected;
}

}  // namespace unit
