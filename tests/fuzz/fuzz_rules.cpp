// libFuzzer target: the rules-file loader on hostile TOML (deep nesting, huge strings, bad
// UTF-8, duplicate keys, anything). A load either fails with errors and no rules, or gives rules
// that keep every promise of the checks (labels, texts, names, tables and detail tables); any
// breach aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>
#include <vector>

#include "host/rules/rules.h"
#include "host/view/details.h"
#include "host/view/names.h"

namespace {

// Aborting, and not returning a failure, is what makes libFuzzer record the input as a crash; the
// message goes to stderr first, so the log names the broken rule.
void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "rules loader broke a promise: %s\n", what);
        std::abort();
    }
}

// TextFault answers with a description of what is wrong, so an empty answer means the text passes.
// The limit counts against the text's length; a caller that passes the text's own size leaves only
// its content to be judged.
bool Clean(const std::string& text, std::size_t limit) {
    return host::rules::TextFault(text, limit).empty();
}

void CheckFailed(const host::rules::Loaded& loaded) {
    Require(!loaded.errors.empty(), "a failed load names no error");
    // The count may reach kMaxErrors + 1, so one entry past the bound still passes and a second
    // one aborts.
    Require(loaded.errors.size() <= host::rules::kMaxErrors + 1, "more errors than the bound");
    Require(
        loaded.rules.labels.empty() && loaded.rules.texts.empty() && loaded.rules.tables.empty() &&
            loaded.rules.details.empty(),
        "a failed load still gives rules");
    for (const std::string& error : loaded.errors) {
        // With a start position of 0, rfind can match only at the front, which makes this a prefix
        // test. The prefix is the name that LLVMFuzzerTestOneInput hands to LoadRules, so the two
        // strings have to change together.
        Require(error.rfind("fuzz.toml:", 0) == 0, "an error does not name the file");
        Require(Clean(error, error.size()), "an error carries a control or invalid UTF-8");
    }
}

// A names table is none (no first names), or 1 to kMaxNames first names and at most as many
// epithets, each a name the checks take.
void CheckNames(const host::rules::Names& names) {
    // Having no first names is allowed only when there are no epithets either; first names without
    // epithets pass.
    Require(!names.first.empty() || names.epithets.empty(), "epithets without first names");
    Require(names.first.size() <= host::kMaxNames && names.epithets.size() <= host::kMaxNames,
            "more names than the bound");
    for (const std::string& first : names.first)
        Require(!first.empty() && Clean(first, host::kFirstNameBytes),
                "a first name the checks refuse");
    for (const std::string& epithet : names.epithets)
        Require(!epithet.empty() && Clean(epithet, host::kEpithetBytes),
                "an epithet the checks refuse");
}

void CheckLoaded(const host::rules::Loaded& loaded) {
    Require(loaded.errors.empty(), "a good load has errors");
    Require(loaded.rules.digest.size() == 12, "the digest is not 12 digits");
    std::set<std::string> keys;
    for (const host::rules::Label& label : loaded.rules.labels) {
        // insert reports false in second when the key is already in the set, so a repeated key
        // aborts here.
        Require(keys.insert(label.key).second, "a label twice");
        Require(!label.text.empty() && Clean(label.text, host::rules::kLabelBytes),
                "a label the checks refuse");
    }
    // Holds the previous table's id plus one, so 0 can mean "no table yet" although 0 is also a
    // valid id. Ids 0 and then 2: last becomes 1, 2 > 0 passes, and last becomes 3; another 2
    // would then fail 2 > 2.
    std::size_t last = 0;
    for (const host::rules::Table& table : loaded.rules.tables) {
        Require(table.id < host::rules::TableNames().size(), "a table beyond the 21");
        Require(last == 0 || table.id > last - 1, "tables out of order or twice");
        last = table.id + 1;
        Require(!table.rows.empty() && table.rows.size() <= 1000, "a table's row count");
        Require(table.die <= host::rules::kMaxDie, "a die beyond d1000");
        // Counts how many rows claim each face, indexed by the face itself, so slot 0 stays
        // unused. The check of table.die just above bounds the size of this vector.
        std::vector<int> faces(table.die + 1, 0);
        bool heavier = false;
        for (const host::rules::Row& row : table.rows) {
            Require(!row.title.empty() && Clean(row.title, host::rules::kTitleBytes),
                    "a title the checks refuse");
            // Unlike the title, a row's text may be empty; only its length and content are
            // checked.
            Require(Clean(row.text, host::rules::kTextBytes), "a text the checks refuse");
            Require(row.weight >= 1 && row.weight <= host::rules::kMaxWeight, "a weight");
            heavier = heavier || row.weight != 1;
            // Die 0 marks a table without a die: its rows are judged by weight alone, and low and
            // high are not looked at.
            if (table.die == 0) continue;
            // A row's weight must equal the number of faces it covers: low 3 and high 5 need
            // weight 3. This has to come before the loop below, since high <= die is what keeps
            // the index inside faces.
            Require(row.low >= 1 && row.low <= row.high && row.high <= table.die &&
                        row.weight == row.high - row.low + 1,
                    "a range off its die");
            for (std::uint32_t face = row.low; face <= row.high; ++face)
                ++faces[face];
        }
        // A table with a die counts as weighted even if its rows all weigh 1; without a die it
        // takes at least one row of another weight.
        Require(table.weighted == (table.die > 0 || heavier), "a table weighted or not");
        // Exactly one row per face rules out gaps and overlaps together. On a die of 6, rows 1-3
        // and 3-6 leave faces[3] at 2, and rows 1-2 and 4-6 leave it at 0. With die 0 the loop
        // does not run.
        for (std::uint32_t face = 1; face <= table.die; ++face)
            Require(faces[face] == 1, "a face on no row or on two");
    }
    // Detail tables: made with the built-in ones without a fault, and every expansion within
    // its bound, however the tables name each other.
    if (!loaded.rules.details.empty()) {
        std::vector<host::DetailFault> faults;
        const host::DetailTables details = host::MakeDetailTables(
            host::MergeDetailSpecs(host::BuiltInDetailSpecs(), loaded.rules.details), faults);
        Require(faults.empty(), "checked detail tables that do not make");
        for (std::size_t t = 0; t < details.size(); ++t) {
            // The arguments are constants, so the fuzz input alone decides which tables are
            // expanded; three indexes give each table three expansions to measure.
            for (long long index = 1; index <= 3; ++index)
                Require(details.RollOne(t, 7, index).size() <= host::kMaxDetailBytes,
                        "a detail past its bound");
        }
    }
    CheckNames(loaded.rules.names);
    for (const host::rules::Names& names : loaded.rules.kind_names)
        CheckNames(names);
    std::set<std::string> details;
    for (const host::DetailTableSpec& table : loaded.rules.details) {
        // find_first_not_of also gives npos for an empty name, so emptiness needs its own test.
        Require(!table.name.empty() &&
                    table.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") ==
                        std::string::npos,
                "a detail table's name the checks refuse");
        Require(details.insert(table.name).second, "a detail table twice");
        // A table switched off may come without rows; one that is on needs at least one.
        Require(table.off || !table.rows.empty(), "a detail table without rows");
    }
    // Texts have a set of their own, so a text may share its key with a label; it is held to
    // kTextBytes and not to kLabelBytes.
    std::set<std::string> texts;
    for (const host::rules::Label& text : loaded.rules.texts) {
        Require(texts.insert(text.key).second, "a text twice");
        Require(!text.text.empty() && Clean(text.text, host::rules::kTextBytes),
                "a text the checks refuse");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The view takes its length from size and not from a terminator, so null bytes inside the
    // input reach the loader too.
    const std::string_view contents(reinterpret_cast<const char*>(data), size);
    const host::rules::Loaded loaded = host::rules::LoadRules(contents, "fuzz.toml");
    // The flag picks the checks, and both branches then hold it against the error list: ok with
    // errors aborts, and so does a failure without any.
    if (loaded.ok) {
        CheckLoaded(loaded);
    } else {
        CheckFailed(loaded);
    }
    return 0;
}
