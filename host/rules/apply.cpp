/*
 * Turns a rules file into what a run uses. ReadRules loads the file into a RunRules, MakeLabels
 * lays its labels, texts, words, rows, details and names over a base set, GiveTables hands its
 * tables to the rules library, and DealtTables lists what each table then deals. A table's id is
 * its index in TableNames throughout. After MakeLabels, run.labels holds pointers to other members
 * of the same RunRules, so that object must stay where it is while the labels are in use.
 */
#include "host/rules/apply.h"

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "host/system/system.h"
#include "host/view/text.h"

namespace host::rules {
namespace {

// The spell and psionic titles of the tables the run deals from: the file's where it gives the
// table, else the built-in one. A title of two levels ranks by the lower.
void RankTitles(RunRules& run) {
    // Each kind has four tables that follow one another in TableNames: spells_1 starts ranks 1 to
    // 4, psionics_0 ranks 0 to 3. The spell table of rank 3 is thus two places after spells_1.
    run.ranked.clear();
    for (const auto& [first_table, kind, first_rank] :
         {std::tuple{"spells_1", NoteKind::spell, 1},
          std::tuple{"psionics_0", NoteKind::psionic, 0}}) {
        const auto at = std::find(TableNames().begin(), TableNames().end(), first_table);
        const auto id = static_cast<std::size_t>(at - TableNames().begin());
        for (int rank = first_rank; rank < first_rank + 4; ++rank) {
            const std::size_t table = id + static_cast<std::size_t>(rank - first_rank);
            const auto given = std::find_if(run.rules.tables.begin(), run.rules.tables.end(),
                                            [table](const Table& t) { return t.id == table; });
            const NoteKind note_kind = kind;  // clang 14 captures no structured binding
            const auto add = [&](std::string_view title) {
                // Ranks are visited in rising order and a known title is skipped, which is what
                // gives a repeated title its lower rank. The comparison is by title alone, across
                // both kinds.
                const bool known =
                    std::any_of(run.ranked.begin(), run.ranked.end(),
                                [title](const RankedTitle& r) { return r.title == title; });
                if (!known) run.ranked.push_back({title, note_kind, rank});
            };
            if (given == run.rules.tables.end()) {
                for (const RankedTitle& built_in : BuiltInRankedTitles()) {
                    if (built_in.kind == kind && built_in.rank == rank) add(built_in.title);
                }
                // A table that the file gives replaces the built-in titles of its rank completely;
                // the two are not mixed.
                continue;
            }
            for (const Row& row : given->rows)
                add(row.title);
        }
    }
    run.labels.ranked = run.ranked;
}

// The last part of the path, as messages show it: "rules/house.toml" gives "house.toml". The trip
// through u8string makes the library read the bytes as UTF-8 on Windows too, where a plain string
// would be taken in the system's code page.
std::string FileName(const std::string& path) {
    const std::u8string name =
        std::filesystem::path(std::u8string(path.begin(), path.end())).filename().u8string();
    return UserText(std::string(name.begin(), name.end()));
}

}  // namespace

bool ReadRulesFile(const std::string& path, std::string& contents, std::string& error) {
    std::string why;
    switch (ReadFileUpTo(path, kMaxFileBytes, contents, why)) {
        case ReadEnd::whole:
            return true;
        case ReadEnd::too_long:
            error = UserText(path) + ": the rules file is longer than " +
                    std::to_string(kMaxFileBytes) + " bytes, the limit";
            return false;
        case ReadEnd::failed:
            break;
    }
    error = UserText(path) + ": cannot read the rules file: " + why;
    return false;
}

// On failure `run` is left as it was. A file that cannot be read adds one error to `errors`; a
// file that loads with faults replaces the list with its own.
bool ReadRules(const std::string& path, RunRules& run, std::vector<std::string>& errors,
               std::vector<std::string>& notices) {
    std::string contents, error;
    if (!ReadRulesFile(path, contents, error)) {
        errors.push_back(error);
        return false;
    }
    Loaded loaded = LoadRules(contents, path);
    // Taken before the check, so that the caller gets the notices of a refused file too.
    notices = std::move(loaded.notices);
    if (!loaded.ok) {
        errors = std::move(loaded.errors);
        return false;
    }
    run.rules = std::move(loaded.rules);
    run.shown = FileName(path) + " " + run.rules.digest;
    return true;
}

// Starts again from `base`, so whatever the file does not give keeps its base value. The order
// matters: patterns are stored before they are resolved, and each list is filled before the labels
// receive it.
void MakeLabels(RunRules& run, const Labels& base) {
    run.labels = base;
    // Labels like the built-in ones leave the sheet as it is: only a changed label shows the
    // game's own sheet.
    for (const Label& label : run.rules.labels) {
        const std::size_t i = LabelIndex(label.key);
        const std::string_view* own = LabelSlot(base, label.key);
        // The text to compare with is the base's pattern where it has one, since a file's label is
        // a pattern too; otherwise it is the label's plain text.
        const std::string_view same =
            i < kLabelCount && !base.pattern[i].empty() ? base.pattern[i] : *own;
        run.labels.given = run.labels.given || label.text != same;
    }
    run.texts.clear();
    run.texts.reserve(2 * run.rules.labels.size());  // a label and its description each: no move
    for (const Label& label : run.rules.labels) {
        const std::string_view text =
            run.texts.emplace_back(MakeText(label.text, TextForm::readable));
        // A file's label is a pattern too: "{attribute_1} strike" follows attribute_1.
        if (const std::size_t i = LabelIndex(label.key); i < kLabelCount) {
            run.labels.pattern[i] = text;
            if (!label.description.empty()) {
                run.labels.description_pattern[i] =
                    run.texts.emplace_back(MakeText(label.description, TextForm::readable));
            }
        }
    }
    // Only after the loop, since a pattern may name a label that the file gives further down.
    ResolvePatterns(run.labels);
    // The texts stay as the file gives them: the view puts each in a format's form. A text the
    // same as the generator's changes nothing.
    for (const Label& text : run.rules.texts) {
        if (text.text == text.key) continue;
        // No early end: every slot with this text gets the replacement.
        for (std::size_t i = 0; i < kFixedTextCount; ++i) {
            if (FixedTexts()[i].text == text.key) run.labels.texts[i] = text.text;
        }
        run.labels.texts_given = true;
    }
    // The host's words in the file's own.
    for (const Label& word : run.rules.words) {
        if (word.text == word.key) continue;
        for (std::size_t i = 0; i < kHostWordCount; ++i) {
            if (kHostWords[i].word == word.key) run.labels.words[i] = word.text;
        }
        run.labels.words_given = true;
    }
    // Rows shown in the file's own words, where the record keeps their text.
    run.shown_rows.clear();
    for (const Table& table : run.rules.tables) {
        for (const Row& row : table.rows) {
            if (!row.shown.empty()) run.shown_rows.push_back({row.title, row.text, row.shown});
        }
    }
    // Set once the list is complete; earlier, the labels could miss the rows added after it.
    run.labels.shown_rows = run.shown_rows;
    RankTitles(run);
    // Without details in the base there is nothing to replace, and without any in the file the
    // base's stay. The file's specs are merged with the built-in ones, so it need not give them
    // all.
    if (!run.rules.details.empty() && base.details != nullptr) {
        std::vector<DetailFault> faults;  // none: the file was checked with them
        run.details =
            MakeDetailTables(MergeDetailSpecs(BuiltInDetailSpecs(), run.rules.details), faults);
        run.labels.details = &run.details;
    }
    for (const Kind kind : kKinds) {
        const auto k = static_cast<std::size_t>(kind);
        const Names& own = run.rules.kind_names[k];
        // First names decide which set a kind uses, and the set is taken whole. If the general set
        // has ten first names and five epithets, and a kind gives three first names and no
        // epithets, that kind gets three and none. With no first names in either set the base's
        // names stay.
        const Names& names = own.first.empty() ? run.rules.names : own;
        if (names.first.empty()) continue;
        run.first_names[k].assign(names.first.begin(), names.first.end());
        run.epithets[k].assign(names.epithets.begin(), names.epithets.end());
        run.names[k] = {run.first_names[k], run.epithets[k]};
        run.labels.names[k] = &run.names[k];
    }
}

namespace {

// The library's answer: "" when it took the tables, else its faults on one line.
std::string Refused(std::uint32_t faults, std::string& errors) {
    if (faults == 0) return "";
    // Cuts the buffer to the text before its first NUL. Newlines at the end go before the others
    // are replaced, so that no separator is left hanging: "a\nb\n" becomes "a; b".
    errors.resize(errors.find('\0'));
    while (!errors.empty() && errors.back() == '\n')
        errors.pop_back();
    for (std::size_t at = errors.find('\n'); at != std::string::npos; at = errors.find('\n', at))
        errors.replace(at, 1, "; ");
    return "the rules library refused the tables: " + MakeText(errors, TextForm::readable);
}

}  // namespace

// Returns "" on success, and also when the file has no tables, in which case the library is not
// called.
std::string GiveTables(const Rules& rules, TableTakers takers) {
    if (rules.tables.empty()) return "";
    const bool weighted = std::any_of(rules.tables.begin(), rules.tables.end(),
                                      [](const Table& table) { return table.weighted; });
    // The weighted entry serves every file. The plain one will do only while no table has weights;
    // dropping them silently would change the odds.
    if (takers.take_weighted == nullptr && (weighted || takers.take == nullptr)) {
        return takers.take == nullptr
                   ? "the rules library beside the plug-in takes no tables (only the stand-in "
                     "Common does): leave [tables] out of the rules file"
                   : "the rules library beside the plug-in is an older stand-in that takes no "
                     "weights or dice: give the rows neither, or use the Common that comes with "
                     "this varns-roll";
    }
    std::vector<std::vector<CommonRow>> rows;
    std::vector<std::vector<std::uint32_t>> weights;
    std::vector<CommonWeightedTable> tables;
    // The structs below hold bare pointers into these vectors and into the strings of `rules`.
    // Reserving keeps the inner vectors in place, and the vectors are gone once this function
    // returns.
    rows.reserve(rules.tables.size());
    weights.reserve(rules.tables.size());
    for (const Table& table : rules.tables) {
        std::vector<CommonRow>& these = rows.emplace_back();
        std::vector<std::uint32_t>& chances = weights.emplace_back();
        for (const Row& row : table.rows) {
            these.push_back({row.title.c_str(), row.text.c_str()});
            chances.push_back(row.weight);
        }
        // data() is taken after the rows are in, since a push_back may move them. A null weight
        // pointer marks a table without weights, although `chances` was filled for it.
        tables.push_back({TableNames()[table.id].data(), these.data(),
                          static_cast<std::uint32_t>(these.size()),
                          table.weighted ? chances.data() : nullptr});
    }
    std::string errors(4096, '\0');
    const auto count = static_cast<std::uint32_t>(tables.size());
    const auto size = static_cast<std::uint32_t>(errors.size());
    if (takers.take_weighted != nullptr)
        return Refused(takers.take_weighted(tables.data(), count, errors.data(), size), errors);
    // Reached only when no table is weighted, so leaving out the weight pointer loses nothing.
    std::vector<CommonTable> plain;
    for (const CommonWeightedTable& table : tables)
        plain.push_back({table.name, table.rows, table.row_count});
    return Refused(takers.take(plain.data(), count, errors.data(), size), errors);
}

// Indexed by table id. Built-in rows come first with weight 1 each, that is, equal chances; then
// each table of the file replaces its entry whole.
std::vector<DealtTable> DealtTables(const Rules& rules) {
    std::vector<DealtTable> tables(TableNames().size());
    for (std::size_t id = 0; id < tables.size(); ++id) {
        for (const vocabulary::Row& row : vocabulary::kTables[id].rows) {
            tables[id].texts.emplace_back(row.text);
            tables[id].weights.push_back(1);
        }
    }
    for (const Table& table : rules.tables) {
        DealtTable& dealt = tables[table.id];
        dealt.texts.clear();
        dealt.weights.clear();
        for (const Row& row : table.rows) {
            // The file's own wording wins where a row has one, so the list shows what a reader
            // sees, not what the record keeps.
            dealt.texts.emplace_back(row.shown.empty() ? row.text : row.shown);
            // A table that is not weighted counts each row once: two rows give 1 and 1, while
            // weights of 3 and 1 pass through as 3 and 1.
            dealt.weights.push_back(table.weighted ? row.weight : 1);
        }
    }
    return tables;
}

}  // namespace host::rules
