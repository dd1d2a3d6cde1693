// The models every monster class needs beside its steps: the reference model (reference.h), the
// fuzz oracle's note count (tests/fuzz/note_oracle.h) and the benchmark's floor (bench/floor.h).
// Each reads the list of classes from the vocabulary and keeps its own counts, which are held
// here against the vocabulary's, so that a wrong row cannot pass by agreeing with itself.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "tests/fuzz/note_oracle.h"
#include "tests/unit/reference.h"
#include "vocabulary/monster_classes.h"
#if !defined(_WIN32)
#include "bench/floor.h"
#endif

namespace {

// "class 8 (Monstrous Tide Caller)": a class by its number from 1, as a failure names it.
std::string ClassName(std::size_t index) {
    return "class " + std::to_string(index + 1) + " (" +
           std::string(vocabulary::kMonsterClasses[index].title) + ")";
}

TEST(ClassModels, EveryClassHasAReferenceModelThatAgreesWithItsRow) {
    for (std::size_t i = 0; i < vocabulary::kMonsterClasses.size(); ++i) {
        const vocabulary::MonsterClass& row = vocabulary::kMonsterClasses[i];
        const unit::ClassModel* model = unit::FindClassModel(row.title);
        if (model == nullptr) {
            ADD_FAILURE() << "no reference model for " << ClassName(i);
            continue;
        }
        EXPECT_EQ(model, &unit::ClassModels()[i]) << ClassName(i) << ": out of class order";
        EXPECT_EQ(model->last_roll, row.last_roll) << ClassName(i);
        EXPECT_EQ(model->notes, row.notes) << ClassName(i);
        EXPECT_EQ(model->draws, row.draws) << ClassName(i);
    }
    EXPECT_EQ(unit::ClassModels().size(), vocabulary::kMonsterClasses.size())
        << "the reference models and the vocabulary's classes differ in number";
}

TEST(ClassModels, EveryClassHasAFuzzOracleThatAgreesWithItsRow) {
    for (std::size_t i = 0; i < vocabulary::kMonsterClasses.size(); ++i) {
        const vocabulary::MonsterClass& row = vocabulary::kMonsterClasses[i];
        const fuzz_oracle::ClassNotes* oracle = fuzz_oracle::FindClassNotes(row.title);
        if (oracle == nullptr) {
            ADD_FAILURE() << "no fuzz oracle for " << ClassName(i);
            continue;
        }
        // The oracle counts the cyborg's notes without its fitted limbs (two at most).
        EXPECT_EQ(oracle->notes + (oracle->plus_fitted_limbs ? 2 : 0),
                  static_cast<std::size_t>(row.notes))
            << ClassName(i);
    }
}

#if !defined(_WIN32)
TEST(ClassModels, EveryClassHasABenchmarkFloor) {
    for (std::size_t i = 0; i < vocabulary::kMonsterClasses.size(); ++i) {
        EXPECT_NE(bench_floor::FloorOfClass(vocabulary::kMonsterClasses[i].key), nullptr)
            << "no benchmark floor for " << ClassName(i);
    }
}
#endif

}  // namespace
