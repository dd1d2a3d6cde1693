/*
 * Generates one human from a fixed seed and checks that its list ends after exactly two notes.
 */
#include <gtest/gtest.h>

#include "plugin/random.h"
#include "plugin/varnsgen.h"
#include "tests/support/rules_double.h"

TEST(Smoke, HumanBuildsTwoNotes) {
    rules_double::Reset();
    SeedRandom(1);
    Record record{};
    MakeHumanRCC(record);
    ASSERT_NE(record.notes, nullptr);
    ASSERT_NE(record.notes->next, nullptr);
    EXPECT_EQ(record.notes->next->next, nullptr);
    // The second node goes first, because it is reached through the head.
    delete record.notes->next;
    delete record.notes;
}
