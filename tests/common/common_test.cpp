#include <gtest/gtest.h>
#include <varnsgen/common.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/dealt.h"
#include "common/number_labels.h"
#include "common/stand_in.h"
#include "common/take_tables.h"
#include "host/catalog/tables.h"
#include "plugin/random.h"
#include "tests/support/seed_variable.h"
#include "vocabulary/labels.h"

namespace {

using stand_in::Table;

// Reads at most the field's own size, so a field that was left without a NUL gives a full-length
// string instead of a read past the end.
std::string Text(const SpecData& entry) {
    return std::string(entry.text, strnlen(entry.text, sizeof entry.text));
}

// A set drops repeated texts, so comparing its size with the table's row count shows whether two
// rows share a text.
std::set<std::string> TableTexts(const Table& table) {
    std::set<std::string> texts;
    for (std::size_t i = 0; i < table.size; ++i)
        texts.insert(table.rows[i].text);
    return texts;
}

// One Find operation and the table it deals from.
struct Source {
    std::string name;
    // One signature for calls of different shapes: slots, limbs and categories are bound inside
    // the callable, so a test can loop over the sources and pass just an entry.
    std::function<void(SpecData&)> find;
    // A reference, so the source sees the table's present rows and the table has to outlive it.
    const Table& table;
};

// Lists 8 single tables, 5 limbs and 4 psionic categories, 17 sources in all. FindSpells is left
// out because its result depends on the place in a run, which these callables cannot pass.
// FreshThreadPicks and the log test rely on the length of this list.
std::vector<Source> Sources() {
    // The two index-slot lambdas capture this by value and are mutable, so each writes to a copy
    // of its own; no reference to this local is left behind when the function returns.
    int slot = 0;
    std::vector<Source> sources = {
        {"FindDamage", [slot](SpecData& e) mutable { FindDamage(e, slot); },
         stand_in::DamageTable()},
        {"FindAbilities", [slot](SpecData& e) mutable { FindAbilities(e, slot); },
         stand_in::AbilitiesTable()},
        {"FindMagic", FindMagic, stand_in::MagicTable()},
        {"FindFood", FindFood, stand_in::FoodTable()},
        {"FindOrientation", FindOrientation, stand_in::OrientationTable()},
        {"FindWeakness", FindWeakness, stand_in::WeaknessTable()},
        {"FindBionicLimb", FindBionicLimb, stand_in::BionicLimbTable()},
        {"FindCyberneticAccessory", FindCyberneticAccessory, stand_in::CyberneticTable()},
    };
    for (int limb = 0; limb <= 4; ++limb) {
        sources.push_back(
            {"FindBionicAccessory " + std::to_string(limb),
             [limb](SpecData& e) { FindBionicAccessory(e, static_cast<bionic_limbs>(limb)); },
             stand_in::BionicAccessoryTable(limb)});
    }
    for (int category = 0; category <= 3; ++category) {
        sources.push_back(
            {"FindPsionic " + std::to_string(category),
             [category](SpecData& e) { FindPsionic(static_cast<psionic_cat>(category), e); },
             stand_in::PsionicTable(category)});
    }
    return sources;
}

TEST(StandInTables, EveryTitleAndTextEndsWithinItsField) {
    std::size_t count = 0;
    const Table* tables = stand_in::AllTables(count);
    // The 17 tables behind Sources() and the 4 spell levels make 21. A new table has to be counted
    // here too.
    ASSERT_EQ(count, 21u);
    for (std::size_t t = 0; t < count; ++t) {
        SCOPED_TRACE(tables[t].name);
        EXPECT_GE(tables[t].size, 2u);
        for (std::size_t i = 0; i < tables[t].size; ++i) {
            // Strictly less, because the NUL needs a byte of the field as well: a 16-byte title
            // field takes at most 15 characters.
            EXPECT_LT(std::strlen(tables[t].rows[i].title), sizeof(SpecData::title)) << i;
            EXPECT_LT(std::strlen(tables[t].rows[i].text), sizeof(SpecData::text)) << i;
            EXPECT_GT(std::strlen(tables[t].rows[i].text), 0u) << i;
        }
    }
}

TEST(StandInTables, HoldEveryTextThePlugInTestsSpelledExactly) {
    // Looks the literals up by exact text, so a changed space or capital in a table fails here.
    // The count comes from a set and can only be 0 or 1: it shows that a text is present, not that
    // just one row has it.
    const std::set<std::string> damage = TableTexts(stand_in::DamageTable());
    for (const char* literal : {"1d6+1MD: 1d4+1 Tentacles for arms", "1d4MD: Tail- Prehensile",
                                "2d6MD: Tail- Clawed", "3d4MD: Horn- Triceratop's crown"}) {
        EXPECT_EQ(damage.count(literal), 1u) << literal;
    }
    EXPECT_EQ(TableTexts(stand_in::AbilitiesTable()).count("Great Hearing"), 1u);
    const std::set<std::string> limbs = TableTexts(stand_in::BionicLimbTable());
    for (const char* literal : {"Hand- 10MDC", "Hand and Arm- 50MDC", "Leg and Foot- 85MDC"}) {
        EXPECT_EQ(limbs.count(literal), 1u) << literal;
    }
}

// The labels export gives the vocabulary's rows, the same on every call.
TEST(StandInLabels, TheExportGivesTheVocabularysRows) {
    const CommonLabels* labels = varnsgen_common_labels();
    ASSERT_NE(labels, nullptr);
    // Compares addresses, not contents: a second call has to return the same object.
    EXPECT_EQ(labels, varnsgen_common_labels());
    // Stops the test on a mismatch, since the loop below indexes both arrays with one count.
    ASSERT_EQ(labels->count, std::size(vocabulary::kNumberLabels));
    for (std::size_t i = 0; i < labels->count; ++i) {
        const vocabulary::NumberLabel& row = vocabulary::kNumberLabels[i];
        EXPECT_STREQ(labels->labels[i].key, row.key);
        EXPECT_STREQ(labels->labels[i].pattern, row.pattern);
        EXPECT_STREQ(labels->labels[i].description, row.description);
        EXPECT_EQ(labels->labels[i].writes, row.writes) << row.key;
    }
}

// The titles a host knows the spells and powers by are those of every row of their tables.
TEST(StandInTables, SpellsAndPowersCarryTheTitlesTheLabelsName) {
    // Spell levels count from 1 and psionic categories from 0, while both title arrays count from
    // 0: i = 2 pairs spell level 3 with kSpellTitles[2], and psionic category 2 with
    // kPsionicTitles[2].
    for (int i = 0; i < 4; ++i) {
        for (const auto& [table, title] :
             {std::pair{&stand_in::SpellTable(i + 1), host::kSpellTitles[i]},
              std::pair{&stand_in::PsionicTable(i), host::kPsionicTitles[i]}}) {
            for (std::size_t r = 0; r < table->size; ++r)
                EXPECT_EQ(table->rows[r].title, title) << table->name << " row " << r;
        }
    }
}

TEST(StandInTables, HaveVarietyWhereTheGameWouldHaveIt) {
    for (const Table* table :
         {&stand_in::DamageTable(), &stand_in::AbilitiesTable(), &stand_in::MagicTable(),
          &stand_in::WeaknessTable(), &stand_in::CyberneticTable(), &stand_in::SpellTable(1),
          &stand_in::SpellTable(2), &stand_in::SpellTable(3), &stand_in::SpellTable(4),
          &stand_in::PsionicTable(0), &stand_in::PsionicTable(1), &stand_in::PsionicTable(2),
          &stand_in::PsionicTable(3)}) {
        EXPECT_GE(table->size, 12u) << table->name;
        // The repeat tests tell rows apart by text alone, so two rows with the same text would
        // look like one row dealt twice.
        EXPECT_EQ(TableTexts(*table).size(), table->size) << table->name << ": texts repeat";
    }
}

// Each Find writes one row of its table, title and text with their NULs and not a byte more,
// and over many draws reaches every row.
TEST(StandInFind, CopiesARowWithItsNulsAndReachesEveryRow) {
    for (const Source& source : Sources()) {
        SCOPED_TRACE(source.name);
        const std::set<std::string> rows = TableTexts(source.table);
        std::set<std::string> seen;
        // Enough draws that a row the dealing can reach is practically sure to turn up; the
        // comparison after the loop then fails for a row that is never dealt.
        for (int draw = 0; draw < 400; ++draw) {
            SpecData entry;
            // A non-zero fill makes both mistakes visible: a NUL that was not copied leaves no end
            // within the field, and a byte written too far no longer reads 0xEE.
            std::memset(&entry, 0xEE, sizeof entry);
            source.find(entry);
            const std::size_t title = strnlen(entry.title, sizeof entry.title);
            const std::size_t text = strnlen(entry.text, sizeof entry.text);
            // strnlen gives the field's full size when it finds no NUL, so this is the check that
            // the terminator was written.
            ASSERT_LT(title, sizeof entry.title);
            ASSERT_LT(text, sizeof entry.text);
            // Starts one past the NUL: for a title of 4 characters the NUL is byte 4 and the
            // untouched bytes begin at 5. A Find that cleared or padded the rest of the field
            // would fail here.
            for (std::size_t i = title + 1; i < sizeof entry.title; ++i) {
                ASSERT_EQ(static_cast<unsigned char>(entry.title[i]), 0xEE) << "title byte " << i;
            }
            for (std::size_t i = text + 1; i < sizeof entry.text; ++i) {
                ASSERT_EQ(static_cast<unsigned char>(entry.text[i]), 0xEE) << "text byte " << i;
            }
            ASSERT_EQ(rows.count(Text(entry)), 1u) << Text(entry);
            seen.insert(Text(entry));
        }
        EXPECT_EQ(seen, rows);
    }
}

TEST(StandInFind, IndexSlotNamesTheRowDealt) {
    const std::pair<void (*)(SpecData&, int&), const Table*> finds[] = {
        {FindDamage, &stand_in::DamageTable()}, {FindAbilities, &stand_in::AbilitiesTable()}};
    for (const auto& [find, table] : finds) {
        SCOPED_TRACE(table->name);
        for (int draw = 0; draw < 100; ++draw) {
            SpecData entry{};
            // Starts outside the valid range, so a Find that leaves the slot unwritten fails the
            // next check instead of passing as row 0.
            int slot = -1;
            find(entry, slot);
            ASSERT_GE(slot, 0);
            ASSERT_LT(static_cast<std::size_t>(slot), table->size);
            EXPECT_EQ(Text(entry), table->rows[slot].text);
            EXPECT_STREQ(entry.title, table->rows[slot].title);
        }
    }
}

// The plug-in draws pairs and batches of up to six from one table in a row; none of them may
// need a second draw.
TEST(StandInFind, DealsNoRepeatWithinSixDrawsOfATable) {
    for (const Source& source : Sources()) {
        SCOPED_TRACE(source.name);
        // A table with fewer rows than the no-repeat length cannot avoid repeats for that long, so
        // its window shrinks to its size: with 4 rows, each 4 draws in a row must show all 4.
        const std::size_t window = std::min<std::size_t>(stand_in::kNoRepeat, source.table.size);
        std::vector<std::string> drawn;
        for (int draw = 0; draw < 300; ++draw) {
            SpecData entry{};
            source.find(entry);
            drawn.push_back(Text(entry));
        }
        // Slides the window by one draw at a time, not in blocks, so a repeat across a block's
        // edge is caught too. With a window of 6, 300 draws give 295 windows.
        for (std::size_t i = 0; i + window <= drawn.size(); ++i) {
            const std::set<std::string> in_window(drawn.begin() + static_cast<long>(i),
                                                  drawn.begin() + static_cast<long>(i + window));
            ASSERT_EQ(in_window.size(), window)
                << "repeat within draws " << i << " to " << i + window - 1;
        }
    }
}

TEST(StandInFind, SpellsRepeatWithinARunOnlyWhenTheLevelIsUsedUp) {
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        const Table& table = stand_in::SpellTable(level);
        const int size = static_cast<int>(table.size);
        // Repeats the run so that each new one starts at place 0 after a level that was just used
        // up.
        for (int run = 0; run < 20; ++run) {
            // A run of two levels' worth: the level is used up once, starts over, and every
            // stretch of `size` places holds each spell once.
            std::vector<std::string> spells;
            for (int place = 0; place < 2 * size; ++place) {
                SpecData entry{};
                FindSpells(place, level, entry);
                EXPECT_STREQ(entry.title, table.rows[0].title);
                spells.push_back(Text(entry));
            }
            // With 12 spells the halves are places 0 to 11 and 12 to 23. Each must equal the whole
            // table, which rules out both a repeat and a missing spell.
            for (int half = 0; half < 2; ++half) {
                const std::set<std::string> distinct(spells.begin() + half * size,
                                                     spells.begin() + (half + 1) * size);
                EXPECT_EQ(distinct, TableTexts(table)) << "run " << run << ", half " << half;
            }
        }
    }
    // Levels outside 1 to 4 read as the nearest level.
    SpecData entry{};
    FindSpells(0, 0, entry);
    EXPECT_EQ(TableTexts(stand_in::SpellTable(1)).count(Text(entry)), 1u);
    FindSpells(0, 9, entry);
    EXPECT_EQ(TableTexts(stand_in::SpellTable(4)).count(Text(entry)), 1u);
}

// Checks the range, not the shape of the distribution. The rarest totals, 8 and 18, each come up
// once in 36 rolls, so 3000 rolls missing one of them is practically impossible.
TEST(StandInSpeed, RollsTwoDiceSixPlusSix) {
    std::set<int> seen;
    for (int i = 0; i < 3000; ++i)
        seen.insert(Speed());
    EXPECT_EQ(seen, (std::set<int>{8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
}

// A 256-byte text field on the heap, so a read past it is caught by the address sanitizer.
struct Field {
    // Owned through a pointer, so a Field can be moved but not copied, and its bytes stay at the
    // same address when a vector of Fields grows.
    std::unique_ptr<char[]> bytes{new char[sizeof(SpecData::text)]};
    explicit Field(const std::string& text, bool terminated = true) {
        // Fills the field with a character that is not NUL, so what follows a short text is junk
        // that a comparison must not take into account.
        std::memset(bytes.get(), 'x', sizeof(SpecData::text));
        // Copies the NUL as well. The text has to be shorter than the field, since nothing here
        // cuts it. Without termination the text argument is ignored and the field stays full of
        // 'x'.
        if (terminated) std::memcpy(bytes.get(), text.c_str(), text.size() + 1);
    }
    char* get() { return bytes.get(); }
};

// The repeated pairs sit at different positions, among them first with last and the last two, so a
// comparison that skips some pairs is caught. Two empty texts count as equal.
TEST(StandInCompare, TrueExactlyWhenAllTextsDiffer) {
    struct Case {
        std::vector<std::string> texts;
        bool expected;
    };
    const Case cases[] = {
        {{"a", "b", "c", "d", "e"}, true},
        {{"a", "a", "c", "d", "e"}, false},
        {{"a", "b", "c", "d", "a"}, false},
        {{"a", "b", "c", "e", "e"}, false},
        {{"Float", "Float ", "float", "Floa", "Float\t"}, true},  // exact, case-sensitive
        {{"", "b", "c", "d", ""}, false},
        {{"a", "b", "c", "d", "e", "f"}, true},
        {{"a", "b", "c", "d", "e", "a"}, false},
        {{"a", "b", "c", "c", "e", "f"}, false},
        {{"a", "b", "c", "d", "f", "f"}, false},
    };
    for (const Case& c : cases) {
        std::vector<Field> fields;
        for (const std::string& t : c.texts)
            fields.emplace_back(t);
        // The number of texts picks the overload; any count other than 5 is read as 6, so a new
        // case must have one of the two.
        const bool result = c.texts.size() == 5
                                ? Compare(fields[0].get(), fields[1].get(), fields[2].get(),
                                          fields[3].get(), fields[4].get())
                                : Compare(fields[0].get(), fields[1].get(), fields[2].get(),
                                          fields[3].get(), fields[4].get(), fields[5].get());
        EXPECT_EQ(result, c.expected) << ::testing::PrintToString(c.texts);
    }
}

TEST(StandInCompare, ReadsNoTextPastItsField) {
    // Two fields full of 'x' with no NUL are the same text, and are read up to 256 bytes only.
    Field a("", false), b("", false), c("c"), d("d"), e("e"), f("f");
    EXPECT_FALSE(Compare(a.get(), b.get(), c.get(), d.get(), e.get()));
    EXPECT_FALSE(Compare(c.get(), d.get(), e.get(), f.get(), a.get(), b.get()));
    // A full field beside short ones still counts as different: the missing NUL alone must not
    // make the answer false.
    EXPECT_TRUE(Compare(a.get(), c.get(), d.get(), e.get(), f.get()));
}

// AttributeBonuses sets bonuses[2..4] and extra_bonuses[0..8] by its rule and writes no other
// byte of the record.
TEST(StandInAttributeBonuses, FollowsItsRuleAndWritesOnlyItsBlocks) {
    Record record;
    // A known pattern in the whole record, padding included, lets the byte comparison below notice
    // any stray write.
    std::memset(&record, 0x5A, sizeof record);
    // The expected results fit half of what an attribute has above 14, rounded down and not below
    // 0: 15 gives 0, 16 and 17 give 1, 28 gives 7, 100 gives 43, and 3 gives 0.
    const int attributes[8] = {15, 16, 17, 18, 28, 3, 100, 20};
    std::memcpy(record.attributes, attributes, sizeof attributes);
    // These two lie just before the block that the call writes, so they also show that it starts
    // at bonuses[2] and not earlier.
    record.bonuses[0] = 4;
    record.bonuses[1] = 1;
    Record before;
    // memcpy instead of assignment, because assignment need not carry padding bytes over and the
    // comparison covers every byte.
    std::memcpy(&before, &record, sizeof record);

    AttributeBonuses(record.attributes, record.bonuses, record.extra_bonuses, 2, -3);

    EXPECT_EQ(record.bonuses[2], 0 + 2);
    EXPECT_EQ(record.bonuses[3], 1 + 2);
    EXPECT_EQ(record.bonuses[4], 3 - 3);
    // The last value is the sum of the two inputs, 2 + -3 = -1; the eight before it go with the
    // eight attributes in order.
    const int extra[9] = {0, 1, 1, 2, 7, 0, 43, 3, -1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(record.extra_bonuses[i], extra[i]) << i;

    // Every byte outside bonuses[2..4] and extra_bonuses is as it was.
    const auto* now = reinterpret_cast<const unsigned char*>(&record);
    const auto* was = reinterpret_cast<const unsigned char*>(&before);
    // Half-open byte ranges, first byte in and last byte out. With 4-byte ints the first runs from
    // 8 to 20 bytes past the start of bonuses, which is elements 2, 3 and 4.
    const std::size_t written[][2] = {
        {offsetof(Record, bonuses) + 2 * sizeof(int), offsetof(Record, bonuses) + 5 * sizeof(int)},
        {offsetof(Record, extra_bonuses), offsetof(Record, extra_bonuses) + 9 * sizeof(int)}};
    for (std::size_t i = 0; i < sizeof record; ++i) {
        const bool inside =
            (i >= written[0][0] && i < written[0][1]) || (i >= written[1][0] && i < written[1][1]);
        if (!inside) {
            ASSERT_EQ(now[i], was[i]) << "byte " << i;
        }
    }

    // It sets, never adds: a second call leaves the same blocks.
    Record again;
    std::memcpy(&again, &record, sizeof record);
    AttributeBonuses(again.attributes, again.bonuses, again.extra_bonuses, 2, -3);
    EXPECT_EQ(std::memcmp(&again, &record, sizeof record), 0);
}

// Overflow of a signed int is undefined in C++, so the sums must be formed in a way that wraps.
// Both inputs at INT_MAX push one sum just over the edge, leave one exactly on it and take one far
// past it.
TEST(StandInAttributeBonuses, WrapsAroundInsteadOfOverflowing) {
    int attributes[8] = {16, 0, 0, 0, 0, 0, 0, 0};
    int bonuses[5] = {};
    int extra[9] = {};
    AttributeBonuses(attributes, bonuses, extra, INT_MAX, INT_MAX);
    EXPECT_EQ(bonuses[2], INT_MIN);  // 1 + INT_MAX
    EXPECT_EQ(bonuses[3], INT_MAX);  // 0 + INT_MAX
    EXPECT_EQ(extra[8], -2);         // INT_MAX + INT_MAX
}

// The stand-in has a random source of its own: using it moves the plug-in's sequence not at all.
TEST(StandInRandom, NeverDrawsFromThePlugInsSource) {
    SeedRandom(77);
    // A braced list is evaluated from left to right, so the three draws are stored in the order in
    // which they are compared later.
    const int expected[3] = {NextRandom(), NextRandom(), NextRandom()};
    SeedRandom(77);
    for (const Source& source : Sources()) {
        SpecData entry{};
        for (int i = 0; i < 10; ++i)
            source.find(entry);
    }
    SpecData entry{};
    FindSpells(0, 2, entry);
    (void)Speed();
    for (int e : expected)
        EXPECT_EQ(NextRandom(), e);
}

// Each thread deals from its own state: concurrent threads still never repeat within six draws.
TEST(StandInThreads, EachThreadKeepsItsOwnNoRepeatWindow) {
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized, so each thread writes its own element
    // without a lock. The results are read after the joins.
    std::vector<int> repeats(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, because the loop changes t while earlier threads
        // are still running.
        threads.emplace_back([t, &repeats] {
            std::vector<std::string> drawn;
            SpecData entry{};
            for (int i = 0; i < 2000; ++i) {
                FindPsionic(psionic_master, entry);
                drawn.push_back(Text(entry));
            }
            for (std::size_t i = 0; i + 6 <= drawn.size(); ++i) {
                const std::set<std::string> window(drawn.begin() + static_cast<long>(i),
                                                   drawn.begin() + static_cast<long>(i + 6));
                if (window.size() != 6) ++repeats[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(repeats[t], 0) << "thread " << t;
}

// What a fresh thread deals first: picks from several tables, spells and Speed rolls; the thread
// logs the rows it deals in `log` where it is not null.
std::vector<std::string> FreshThreadPicks(CommonDrawLog* log = nullptr) {
    std::vector<std::string> picks;
    // A new thread starts without dealing state, so its picks show how a thread is seeded. It is
    // joined before the function returns, which is what allows it to write to picks by reference.
    std::thread([&picks, log] {
        if (log != nullptr) varnsgen_common_log_draws(log);
        SpecData entry{};
        for (int i = 0; i < 8; ++i) {
            // One round gives 17 source picks, a spell and a Speed roll, 19 strings; 8 rounds give
            // 152. The log test finds the Speed rolls by this order, so a pick added here has to
            // be allowed for there.
            for (const Source& source : Sources()) {
                source.find(entry);
                picks.push_back(Text(entry));
            }
            FindSpells(i, 3, entry);
            picks.push_back(Text(entry));
            picks.push_back(std::to_string(Speed()));
        }
        // Detaches the log before the thread ends, since the log belongs to the caller.
        if (log != nullptr) varnsgen_common_log_draws(nullptr);
    }).join();
    return picks;
}

// Under VARNSGEN_SEED every thread deals the same picks, so a host gets whole characters back;
// another value deals others, and so does the clock.
TEST(StandInRandom, VariableSeedsEveryThreadAlike) {
    std::vector<std::string> seeded[2];
    {
        // The variable has to be set before the threads start, because a thread takes its seed at
        // its first draw.
        seed_variable::Scoped variable("424242");
        seeded[0] = FreshThreadPicks();
        seeded[1] = FreshThreadPicks();
    }
    EXPECT_EQ(seeded[0], seeded[1]);
    {
        seed_variable::Scoped variable("424243");
        EXPECT_NE(FreshThreadPicks(), seeded[0]);
    }
    {
        seed_variable::Scoped variable("424242x");  // no seed: the clock and the thread
        const std::vector<std::string> clock[2] = {FreshThreadPicks(), FreshThreadPicks()};
        EXPECT_NE(clock[0], seeded[0]);
        EXPECT_NE(clock[0], clock[1]);
    }
}

// A thread that logs what it deals deals the same rows; the log names each row dealt, by its
// table and its place there, in the order dealt, and counts the rows beyond its capacity.
TEST(StandInLog, NamesEachRowDealtAndChangesNoDraw) {
    seed_variable::Scoped variable("5150");
    const std::vector<std::string> unlogged = FreshThreadPicks();
    std::vector<CommonDraw> draws(1000);
    CommonDrawLog log{draws.data(), 1000, 0};
    const std::vector<std::string> logged = FreshThreadPicks(&log);
    EXPECT_EQ(logged, unlogged);
    std::vector<std::string> dealt;  // the picks but Speed's rolls, which deal no row
    // Speed is the last pick of each round of Sources().size() + 2 = 19, so the indexes 18, 37, 56
    // and so on are left out. That leaves 144 of the 152 picks.
    for (std::size_t i = 0; i < logged.size(); ++i)
        if ((i + 1) % (Sources().size() + 2) != 0) dealt.push_back(logged[i]);
    ASSERT_EQ(log.count, dealt.size());
    std::size_t count = 0;
    const stand_in::Table* tables = stand_in::AllTables(count);
    for (std::size_t i = 0; i < dealt.size(); ++i) {
        // Checks table and row before they are used as indexes in the comparison below.
        ASSERT_LT(draws[i].table, count);
        ASSERT_LT(draws[i].row, tables[draws[i].table].size);
        EXPECT_EQ(tables[draws[i].table].rows[draws[i].row].text, dealt[i]) << "draw " << i;
    }
    // Room for 3 rows out of 144: the count must still reach the full number, so a caller can tell
    // that its log was too short, and the picks must not change.
    CommonDrawLog small{draws.data(), 3, 0};
    EXPECT_EQ(FreshThreadPicks(&small), unlogged);
    EXPECT_EQ(small.count, dealt.size());
}

}  // namespace

// The stand-in's own export: rows given for some tables, the rest built-in, all or nothing.
class StandInTakeTables : public ::testing::Test {
protected:
    // An empty set brings the built-in rows back. Without it the rows given in one test would
    // still be dealt in the tests that run after it.
    void TearDown() override { EXPECT_EQ(varnsgen_common_take_tables(nullptr, 0, nullptr, 0), 0u); }

    static std::string Take(const std::vector<CommonTable>& tables, std::uint32_t* faults) {
        char errors[512];
        *faults = varnsgen_common_take_tables(
            tables.data(), static_cast<std::uint32_t>(tables.size()), errors, sizeof errors);
        return errors;
    }

    // Receives the table count that BuiltInTables reports; the tests use the returned tables and
    // do not read it.
    std::size_t count_ = 0;
};

TEST_F(StandInTakeTables, DealsTheGivenRowsAndKeepsTheOtherTablesBuiltIn) {
    SpecData entry;
    FindFood(entry);  // this thread has dealt food from the built-in rows before the change
    const CommonRow food[] = {{"Diet", "Moss"}, {"Diet", "Rust"}, {"Diet", "Salt"}};
    const CommonRow one[] = {{"Only", "The one row"}};
    // Starts at 1, so the check for 0 passes only if the call really wrote its result.
    std::uint32_t faults = 1;
    Take({{"food", food, 3}, {"spells_2", one, 1}}, &faults);
    ASSERT_EQ(faults, 0u);

    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i) {
        FindFood(entry);
        EXPECT_STREQ(entry.title, "Diet");
        seen.insert(Text(entry));
        // A table of one row is used up after one spell, so places 1 to 3 of each run also test
        // that the level starts over.
        FindSpells(i % 4, 2, entry);
        EXPECT_EQ(Text(entry), "The one row");
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Moss", "Rust", "Salt"}));
    FindMagic(entry);
    EXPECT_EQ(TableTexts(stand_in::MagicTable()).count(Text(entry)), 1u);
    // Compares the row pointers: a table that was not given must use the built-in array itself.
    // Index 2 is magic's place in the table order.
    EXPECT_EQ(stand_in::MagicTable().rows, stand_in::BuiltInTables(count_)[2].rows);

    // Another thread deals the given rows too.
    std::string other;
    std::thread([&] {
        SpecData e;
        FindFood(e);
        other = Text(e);
    }).join();
    EXPECT_EQ(seen.count(other), 1u);
}

TEST_F(StandInTakeTables, RefusesAFaultySetWholeAndSaysWhy) {
    // One character too many in each case: 16 characters and a NUL need 17 bytes of a 16-byte
    // title, and 256 and a NUL need 257 of a 256-byte text.
    const std::string long_title(16, 't');
    const std::string long_text(256, 'x');
    const CommonRow good[] = {{"Diet", "Moss"}};
    const CommonRow bad_title[] = {{long_title.c_str(), "x"}};
    const CommonRow bad_text[] = {{"T", long_text.c_str()}, {"T", nullptr}};
    std::uint32_t faults = 0;
    const std::string errors = Take({{"food", good, 1},
                                     {"fod", good, 1},
                                     {"magic", good, 0},
                                     {"weakness", bad_title, 1},
                                     {"orientation", bad_text, 2},
                                     {"food", good, 1}},
                                    &faults);
    // One fault each for the unknown name, the empty table, the long title and the repeated table,
    // and two for the rows of orientation. The checking goes on after a fault, so a caller sees
    // the whole list at once.
    EXPECT_EQ(faults, 6u);
    EXPECT_EQ(errors,
              "table fod: no such table\n"
              "table magic: 0 rows; a table has 1 to 1000\n"
              "table weakness row 1: the title takes 17 bytes with its NUL; its field holds 16\n"
              "table orientation row 1: the text takes 257 bytes with its NUL; its field holds "
              "256\n"
              "table orientation row 2: no text\n"
              "table food: given twice\n");
    SpecData entry;
    FindFood(entry);
    // The first food table was valid, yet the built-in rows are still dealt: one fault anywhere
    // keeps the whole set out. Index 3 is food's place in the table order.
    EXPECT_EQ(TableTexts(stand_in::BuiltInTables(count_)[3]).count(Text(entry)), 1u);

    // A message longer than the buffer is cut and still ends in a NUL: 8 bytes hold 7 characters.
    char small[8];
    EXPECT_EQ(varnsgen_common_take_tables(nullptr, 2, small, sizeof small), 1u);
    EXPECT_STREQ(small, "no tabl");

    const std::uint32_t weights[] = {0};
    const CommonWeightedTable weightless[] = {{"food", good, 1, weights}};
    char weight_errors[128];
    EXPECT_EQ(
        varnsgen_common_take_tables_weighted(weightless, 1, weight_errors, sizeof weight_errors),
        1u);
    EXPECT_STREQ(weight_errors, "table food row 1: weight 0; a weight is 1 to 1000000\n");
}

// Rows named r0, r1, ... with the given weights, as a weighted table.
struct WeightedRows {
    // rows points into these strings and As() hands out pointers to rows and weights, so the
    // object must stay in place for as long as a table made from it is read. A copy's rows would
    // still point at the first object's strings.
    std::vector<std::string> texts;
    std::vector<CommonRow> rows;
    std::vector<std::uint32_t> weights;

    explicit WeightedRows(std::vector<std::uint32_t> chances) : weights(std::move(chances)) {
        // Counts by weights, not by chances, which was moved from in the initializer and can no
        // longer be relied on for its size.
        for (std::size_t r = 0; r < weights.size(); ++r)
            texts.push_back("r" + std::to_string(r));
        // A second loop, because the pointers may be taken only once texts has stopped growing: a
        // short string can keep its characters inside itself, so moving it to a larger buffer
        // would leave c_str() pointers dangling.
        for (const std::string& text : texts)
            rows.push_back({"T", text.c_str()});
    }
    // Without weights the table gets a null weight pointer and deals by the no-repeat rule instead
    // of by share.
    CommonWeightedTable As(const char* name, bool weighted = true) const {
        return {name, rows.data(), static_cast<std::uint32_t>(rows.size()),
                weighted ? weights.data() : nullptr};
    }
};

// Each row's share of 10^5 draws is its weight's share of the table, to half a percentage
// point: a weighted table (food), a d100 table by its rows' faces (weakness), and a d1000
// table whose index slot is the row's number, not the face (damage).
TEST_F(StandInTakeTables, WeightedAndDieTablesDealEachRowItsShare) {
    const WeightedRows food({1, 2, 3, 14});         // 5%, 10%, 15%, 70%
    const WeightedRows weakness({1, 9, 40, 50});    // faces 1, 2-10, 11-50, 51-100
    const WeightedRows damage({100, 400, 499, 1});  // a d1000
    const CommonWeightedTable tables[] = {food.As("food"), weakness.As("weakness"),
                                          damage.As("damage")};
    char errors[256] = "";
    ASSERT_EQ(varnsgen_common_take_tables_weighted(tables, 3, errors, sizeof errors), 0u) << errors;

    constexpr int kDraws = 100000;
    std::vector<std::vector<int>> counts = {std::vector<int>(4), std::vector<int>(4),
                                            std::vector<int>(4)};
    bool slots_are_rows = true;
    {
        // A fixed seed makes the counts the same on every run. For a row with a 50% share, 100000
        // draws scatter by about 0.16 points, so changing seeds would now and then cross the 0.5
        // limit by chance.
        seed_variable::Scoped variable("20261225");
        // A new thread, because the test's own thread may have drawn already and would not take up
        // the variable.
        std::thread([&] {
            SpecData entry;
            int slot = -1;
            for (int i = 0; i < kDraws; ++i) {
                FindFood(entry);
                // The texts are r0 to r3, so the second character is the row number; this works
                // for tables of up to 10 rows.
                ++counts[0][Text(entry)[1] - '0'];
                FindWeakness(entry);
                ++counts[1][Text(entry)[1] - '0'];
                FindDamage(entry, slot);
                ++counts[2][Text(entry)[1] - '0'];
                // Collected in one flag, so a wrong slot gives one failure and not up to 100000.
                slots_are_rows = slots_are_rows && Text(entry) == "r" + std::to_string(slot);
            }
        }).join();
    }
    EXPECT_TRUE(slots_are_rows);
    const WeightedRows* given[] = {&food, &weakness, &damage};
    for (std::size_t t = 0; t < 3; ++t) {
        // The weights add up to 20, 100 and 1000 for the three tables, so a weight of 1 stands for
        // 5%, 1% and 0.1%.
        std::uint32_t whole = 0;
        for (const std::uint32_t w : given[t]->weights)
            whole += w;
        for (std::size_t r = 0; r < 4; ++r) {
            const double share = 100.0 * counts[t][r] / kDraws;
            const double expected = 100.0 * given[t]->weights[r] / whole;
            EXPECT_NEAR(share, expected, 0.5) << tables[t].name << " row " << r;
        }
    }
}

// A weighted spell table still gives each spell once in a run while it has unused rows; a
// plain table of 1000 rows deals by the no-repeat rule, its row numbers past 8 bits.
TEST_F(StandInTakeTables, WeightedSpellRunsAndThousandRowTables) {
    // The third spell would win 99.8% of free draws, so three different spells in each run of
    // three show that used rows are left out before the weights count.
    const WeightedRows spells({1, 1, 998});
    std::vector<std::uint32_t> ones(1000, 1);
    const WeightedRows plain(ones);
    const CommonWeightedTable tables[] = {spells.As("spells_3"), plain.As("abilities", false)};
    char errors[256] = "";
    ASSERT_EQ(varnsgen_common_take_tables_weighted(tables, 2, errors, sizeof errors), 0u) << errors;
    SpecData entry;
    for (int run = 0; run < 50; ++run) {
        std::set<std::string> in_run;
        for (int place = 0; place < 3; ++place) {
            FindSpells(place, 3, entry);
            in_run.insert(Text(entry));
        }
        EXPECT_EQ(in_run.size(), 3u);
    }
    int slot = 0, highest = 0;
    std::vector<int> last;
    for (int i = 0; i < 2000; ++i) {
        FindAbilities(entry, slot);
        EXPECT_EQ(Text(entry), "r" + std::to_string(slot));
        // Compares with up to kNoRepeat earlier draws, so a row must stay away for that many draws
        // after it was dealt.
        for (const int recent : last)
            EXPECT_NE(slot, recent);
        last.push_back(slot);
        if (last.size() > stand_in::kNoRepeat) last.erase(last.begin());
        highest = std::max(highest, slot);
    }
    // A row number cut to 8 bits could not exceed 255. With 2000 draws from 1000 rows, a slot
    // above 900 is practically certain when the whole table is in reach.
    EXPECT_GT(highest, 900);
}
