// A rules file for a run: read it (a UTF-8 path, wide on Windows), check it, make the view's
// labels from it, and hand its tables to the rules library. Main thread, before the first roll;
// what it makes stays constant for the run.
#pragma once

#include <string>
#include <vector>

#include "common/take_tables.h"
#include "host/rules/rules.h"
#include "host/view/labels.h"

namespace host::rules {

// What a run takes from its rules file. Not to be copied: `labels` views `texts` and `names`.
struct RunRules {
    Rules rules;
    Labels labels;                   // the run's base labels with the file's labels and names
    std::vector<std::string> texts;  // the file's labels in their readable form
    // Each kind's names table, where the file gives one: views of rules.names or of its kind's.
    std::array<std::vector<std::string_view>, kKinds.size()> first_names, epithets;
    std::array<NameTable, kKinds.size()> names;
    std::vector<Labels::ShownRow> shown_rows;  // views of the rows of rules.tables
    DetailTables details;  // the built-in detail tables with the file's, where it gives any
    std::vector<RankedTitle> ranked;  // the spell and psionic titles of the tables in use
    std::string shown;                // how outputs name it: "mine.toml 1a2b3c4d5e6f"

    RunRules() = default;
    RunRules(const RunRules&) = delete;
    RunRules& operator=(const RunRules&) = delete;
};

// The most bytes of a rules file.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// The bytes of the rules file at `path`, counted against kMaxFileBytes as they are read. False
// with `error` naming `path` and the reason ("Permission denied", "Input/output error") or the
// limit; it never throws for a file that cannot be read.
bool ReadRulesFile(const std::string& path, std::string& contents, std::string& error);

// Reads and checks the file at `path` into `run.rules` and `run.shown`; MakeLabels then makes
// the run's labels from them, over the labels of the Common the run rolls with. False with every
// error in `errors` when it cannot be read or fails a check; `notices` receives what the file
// changes without being wrong (a tested text it lacks).
bool ReadRules(const std::string& path, RunRules& run, std::vector<std::string>& errors,
               std::vector<std::string>& notices);

// Makes `run.labels` again: `base` (the labels of the Common the run rolls with) with the
// file's labels, texts and names (a kind's own [names.KIND], else [names], else the built-in
// names of the kind).
void MakeLabels(RunRules& run, const Labels& base);

// The rows of Common's 21 tables, by TableNames() position, as the stand-in deals them once
// GiveTables has given it the file's: the file's rows (in the words they are shown in) where it
// gives a table, else the built-in ones. Views of `rules` and of the vocabulary.
std::vector<DealtTable> DealtTables(const Rules& rules);

// The rules library's functions that take tables (either may be null: the library has no such
// function; an older stand-in has `take` alone, the real host's Common neither).
struct TableTakers {
    CommonTakeTables take = nullptr;
    CommonTakeTablesWeighted take_weighted = nullptr;
};

// Hands the tables of `rules` to the rules library, through take_weighted where it has it.
// "" when the library took them or there were none; else why not.
std::string GiveTables(const Rules& rules, TableTakers takers);

}  // namespace host::rules
