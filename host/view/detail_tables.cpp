// varns-roll's own detail tables: words written for varns-roll, none of them anybody's in
// particular. Each table has 20 rows or more; a row without a weight has weight 1.
#include <array>

#include "host/view/details.h"

namespace host {
namespace {

// One row of a table as written here. The text is a template: details.cpp reads {1d4+1} in it as
// dice to roll and {name} as another table to draw from. Weights count relative to the sum of the
// table's own weights, so adding a row lowers the chance of all the others.
struct BuiltInRow {
    std::string_view text;
    std::uint32_t weight = 1;
};

// A table as a constant: views and a span over the arrays below, which have static storage, so
// nothing here owns or copies text. MakeSpecs turns it into the owning form that MakeDetailTables
// takes.
struct BuiltInTable {
    std::string_view name;
    std::string_view title;
    KindMask kinds;
    std::span<const BuiltInRow> rows;
};

// The 22 rows weigh 23 in all, as the last counts twice: it comes up 2 times in 23, each other row
// once. A draw from 0 to 22 lands on it at 21 and at 22.
constexpr BuiltInRow kHumanAppearance[] = {
    {"weathered face, squint lines from years outdoors"},
    {"tall and stooped, as if apologising for it"},
    {"short, broad-shouldered, knuckles scarred"},
    {"a burn mark across the back of one hand"},
    {"hair cropped to stubble, one ear notched"},
    {"freckled, sunburnt, quick to smile"},
    {"ink-stained fingers and a frayed collar"},
    {"a limp from an old break that set badly"},
    {"tidy beard braided with copper wire"},
    {"pale, thin, with tired grey eyes"},
    {"a missing front tooth, shown often"},
    {"clothes patched in {1d4+1} different colours"},
    {"heavy-set, moves more lightly than expected"},
    {"a tattoo of a compass rose on the neck"},
    {"long hair tied back with a bootlace"},
    {"nervous hands that never stay still"},
    {"a face that looks ten years younger than it is"},
    {"spectacles mended with thread"},
    {"wiry, all tendons and sharp elbows"},
    {"a mole on the chin and a loud laugh"},
    {"scrubbed clean, smelling of cheap soap"},
    {"a scar through one eyebrow", 2},
};

// All 21 rows weigh 1 and none rolls dice, so each has a chance of 1 in 21 and its text can be
// shown straight from the table without being composed.
constexpr BuiltInRow kHumanManner[] = {
    {"speaks slowly and weighs every word"},
    {"interrupts, then apologises, then interrupts again"},
    {"laughs at the wrong moments"},
    {"polite to a fault, never says no outright"},
    {"hums when thinking"},
    {"suspicious of anyone who asks a second question"},
    {"tells long stories that go nowhere"},
    {"blunt, and proud of it"},
    {"keeps counting things under the breath"},
    {"flatters strangers, mocks friends"},
    {"quiet until the subject turns to food"},
    {"quotes a grandmother's sayings constantly"},
    {"cheerful in a way that wears thin"},
    {"answers questions with questions"},
    {"never sits with back to a door"},
    {"generous with advice, stingy with coin"},
    {"taps the table to make a point"},
    {"speaks of the weather as if it were personal"},
    {"easily embarrassed, blushes deeply"},
    {"calls everyone by a nickname"},
    {"formal and stiff, even with family"},
};

// {1d6+4} gives 5 to 10 hundred silver. The last row holds 2 of the 22 weights, a chance of 1 in
// 11.
constexpr BuiltInRow kHumanMotive[] = {
    {"pay off a debt of {1d6+4} hundred silver"},
    {"find a sibling who left and never wrote"},
    {"prove a former master wrong"},
    {"buy back the family's lost land"},
    {"see the sea at least once"},
    {"be left alone, finally"},
    {"learn to read the old books at home"},
    {"get even with a cheating partner"},
    {"earn a name that people remember"},
    {"protect a younger cousin from trouble"},
    {"find out who started the mill fire"},
    {"escape a promise made while drunk"},
    {"keep the shop open one more winter"},
    {"win back an old love's good opinion"},
    {"understand the strange dreams of late"},
    {"collect a reward that was never paid"},
    {"map the roads beyond the hills"},
    {"become respectable, whatever it takes"},
    {"return a stolen heirloom before it is missed"},
    {"make a parent proud, too late or not"},
    {"just survive until the harvest", 2},
};

// The weights add up to 24, so the last row with its 3 comes up 1 time in 8. {1d10+2} gives 3 to
// 12 years, which keeps the plural right.
constexpr BuiltInRow kHumanOccupation[] = {
    {"ferry hand"},
    {"toll keeper, {1d10+2} years at the same bridge"},
    {"candle maker"},
    {"hired drover"},
    {"scribe for hire"},
    {"night watch"},
    {"rag and bone collector"},
    {"apprentice smith"},
    {"travelling tinker"},
    {"goose herder"},
    {"cook at a roadside inn"},
    {"rope maker"},
    {"grave digger"},
    {"failed student of law"},
    {"fishmonger"},
    {"stable hand"},
    {"lamp lighter"},
    {"bookbinder's widow or widower"},
    {"retired soldier, {1d3} campaigns"},
    {"herbalist of doubtful training"},
    {"dock labourer"},
    {"farmhand", 3},
};

// {1d4+1} gives 2 to 5 arrowheads, never a single one, as the plural in the text needs.
constexpr BuiltInRow kPredatorAppearance[] = {
    {"hide mottled like wet stone"},
    {"eyes that catch the light green"},
    {"a ridge of quills along the spine"},
    {"scarred muzzle, one ear torn away"},
    {"long-limbed and narrow, built to run"},
    {"a coat that sheds in clumps"},
    {"thick neck, heavy jaw, small eyes"},
    {"pale belly, dark back, a hunter's countershading"},
    {"claws worn blunt on one side"},
    {"a musky smell that lingers for hours"},
    {"striped like reeds in low sun"},
    {"older than most, grey at the muzzle"},
    {"a broken tooth jutting from the lip"},
    {"surprisingly small for what it does"},
    {"bristling fur that stands up when watched"},
    {"scaled forelimbs, furred flanks"},
    {"a crooked tail, once broken"},
    {"{1d4+1} old arrowheads lodged under the skin"},
    {"ribs showing; it has not eaten well"},
    {"glossy and well fed, a sign of easy prey"},
    {"flat skull and wide-set eyes"},
};

// The short last row is the common answer: 2 of 22 weights, against 1 of 22 for each of the more
// particular ones.
constexpr BuiltInRow kPredatorTemperament[] = {
    {"patient, waits hours without moving"},
    {"reckless when hungry"},
    {"curious about fire, never quite approaches"},
    {"territorial, marks every tree"},
    {"skittish until cornered, then savage"},
    {"follows travellers for days at a distance"},
    {"plays with prey before the kill"},
    {"calm, almost lazy, in daylight"},
    {"bold, walks into camps"},
    {"easily startled by loud voices"},
    {"vengeful: remembers those who wounded it"},
    {"hunts only at dusk"},
    {"fearful of water"},
    {"shy of the eyes of people"},
    {"restless, paces whenever it stops"},
    {"cunning: doubles back on its own trail"},
    {"sulks after a failed hunt"},
    {"protective of a den nearby"},
    {"indifferent to anything it cannot eat"},
    {"unpredictable, changes habits each season"},
    {"wary", 2},
};

// {1d4} can give 1, and "young" reads as well for one as for four. The rows follow the title
// "Wants", so each is a thing or a "to" phrase.
constexpr BuiltInRow kPredatorWant[] = {
    {"a mate, and it is calling for one"},
    {"to drive a rival from its ground"},
    {"food for {1d4} young in the den"},
    {"salt from the traders' road"},
    {"to reach higher ground before the rains"},
    {"the livestock of the nearest farm"},
    {"shelter from a wound that will not close"},
    {"to follow the herds south"},
    {"the carcass another beast dragged off"},
    {"to escape the hunters tracking it"},
    {"warmth: it nests near chimneys"},
    {"fresh water in a dry season"},
    {"to reclaim a den taken by squatters"},
    {"revenge on the one that scarred it"},
    {"an easy meal, nothing more"},
    {"quiet: the new mine's noise drives it mad"},
    {"the scent it caught on a stranger's coat"},
    {"to guard a kill it cannot finish"},
    {"to cross the river at the ford"},
    {"to be left in its old ground"},
    {"prey", 2},
};

// {1d4+2} gives 3 to 6 eyes. That row is a dice step and a literal step, so it is composed at each
// draw; the other 20 are shown as they stand.
constexpr BuiltInRow kMonsterAppearance[] = {
    {"a face that is almost a person's, and wrong"},
    {"too many joints in each long finger"},
    {"skin like cracked lacquer"},
    {"eyes that shine without any light"},
    {"a voice that seems to come from behind you"},
    {"smoke curls from its mouth as it breathes"},
    {"its shadow moves a moment late"},
    {"horns worn down to stubs"},
    {"wrapped in rags of a dozen centuries"},
    {"its skin ripples as if something moves beneath"},
    {"taller indoors than out"},
    {"smells of cold iron and lilies"},
    {"a crown of antlers hung with bells"},
    {"a mouth that opens sideways"},
    {"wears a mask it cannot remove"},
    {"wings folded like a wet cloak"},
    {"{1d4+2} eyes, not all of them open"},
    {"covered in writing no one can read"},
    {"its footprints fill with frost"},
    {"beautiful, until it smiles"},
    {"an old body carefully stitched together"},
};

// {1d6+1} gives 2 to 7 years. The die takes its number from the same generator as the row,
// straight after the row is drawn.
constexpr BuiltInRow kMonsterTemperament[] = {
    {"courteous, and keeps every bargain to the letter"},
    {"bored with mortals, easily amused by them"},
    {"ravenous, and ashamed of it"},
    {"proud: insults are never forgotten"},
    {"lonely, and dangerous because of it"},
    {"curious about trinkets and songs"},
    {"cruel only when watched"},
    {"sleepy, wakes for a day in each {1d6+1} years"},
    {"scholarly, collects names"},
    {"paranoid, sees plots everywhere"},
    {"melancholy, speaks of a lost home"},
    {"greedy for anything shiny"},
    {"playful, in a way that kills"},
    {"honest to a fault, and proud of it"},
    {"vain about its appearance"},
    {"mocking, and brilliant at it"},
    {"obsessed with a single debt owed to it"},
    {"calm as deep water"},
    {"jealous of the living"},
    {"deeply superstitious about salt"},
    {"hungry", 2},
};

// The dice may stand anywhere in a row: here they end one, after the literal "an abandoned mine,
// level ", and give levels 2 to 7.
constexpr BuiltInRow kMonsterLair[] = {
    {"a drowned chapel below the reservoir"},
    {"the hollow under a lightning-split oak"},
    {"a sealed vault beneath the counting house"},
    {"a ship's hull on a hilltop, far from any sea"},
    {"a tower that is a floor taller at night"},
    {"the cellars of a burnt-out inn"},
    {"a cave behind a waterfall that never freezes"},
    {"an abandoned mine, level {1d6+1}"},
    {"the bell loft of a church without a bell"},
    {"a garden where nothing grows but stone"},
    {"a barrow mound the farmers plough around"},
    {"a lighthouse whose lamp burns blue"},
    {"the attic of a house no one admits owning"},
    {"a ring of standing stones in a bog"},
    {"the old quarry's flooded pit"},
    {"a mill whose wheel turns without water"},
    {"an island in a lake that is not on maps"},
    {"a crypt under the crossroads"},
    {"the roots of a tree older than the town"},
    {"a library wing closed for a century"},
    {"the wreck of a pilgrims' coach in a ravine"},
};

// MakeDetailTables tests a table's mask against the bit of each kind in turn, so a mask that joins
// two of these bits would put one table under both kinds.
constexpr KindMask kHuman = KindBit(Kind::human);
constexpr KindMask kPredator = KindBit(Kind::predator);
constexpr KindMask kMonster = KindBit(Kind::monster);

// A character's details come in this order, as MakeDetailTables fills each kind's list in the
// order of the specs. Names must differ, since lookups and merging go by them, while titles may
// repeat between kinds. Renaming a table changes what a seed draws from it, because the name is
// hashed into its generator; moving the table does not.
constexpr BuiltInTable kTables[] = {
    {"human_appearance", "Appearance", kHuman, kHumanAppearance},
    {"human_manner", "Manner", kHuman, kHumanManner},
    {"human_motive", "Motive", kHuman, kHumanMotive},
    {"human_occupation", "Occupation", kHuman, kHumanOccupation},
    {"predator_appearance", "Appearance", kPredator, kPredatorAppearance},
    {"predator_temperament", "Temperament", kPredator, kPredatorTemperament},
    {"predator_want", "Wants", kPredator, kPredatorWant},
    {"monster_appearance", "Appearance", kMonster, kMonsterAppearance},
    {"monster_temperament", "Temperament", kMonster, kMonsterTemperament},
    {"monster_lair", "Lair", kMonster, kMonsterLair},
};

// Copies the constants into specs that own their text. What is not set here, such as the die and
// the number of different rows to draw, keeps the default of DetailTableSpec.
std::vector<DetailTableSpec> MakeSpecs() {
    std::vector<DetailTableSpec> specs;
    for (const BuiltInTable& table : kTables) {
        DetailTableSpec spec;
        spec.name = table.name;
        spec.title = table.title;
        spec.kinds = table.kinds;
        for (const BuiltInRow& row : table.rows) {
            // The row is made in place and filled through the reference. The next emplace_back may
            // move the rows, so the reference must not outlive this turn of the loop.
            DetailRowSpec& made = spec.rows.emplace_back();
            made.text = row.text;
            made.weight = row.weight;
        }
        // The spec is declared inside the loop, so moving it away leaves nothing behind for the
        // next table.
        specs.push_back(std::move(spec));
    }
    return specs;
}

}  // namespace

// The span views a vector that lives until the program ends, so a caller may keep it. Repeated
// calls give the same elements, which BuiltInDetails relies on when it takes begin() and end()
// from two separate calls.
std::span<const DetailTableSpec> BuiltInDetailSpecs() {
    // As a local static it is built on the first call, whatever the order in which other files'
    // globals are set up, and built once even if two threads call at the same time.
    static const std::vector<DetailTableSpec> specs = MakeSpecs();
    return specs;
}

}  // namespace host
