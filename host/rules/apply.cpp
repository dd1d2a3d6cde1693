#include "host/rules/apply.h"

#include <filesystem>

#include "host/system/system.h"
#include "host/view/fields.h"
#include "host/view/text.h"

namespace host::rules {
namespace {

// The labels a view shows: the built-in ones with the file's in their place.
void MakeLabels(RunRules& run) {
    run.labels = DefaultLabels();
    // Labels like the built-in ones leave the sheet as it is: only a changed label shows the
    // game's own sheet.
    for (const Label& label : run.rules.labels)
        run.labels.given = run.labels.given || label.text != LabelFor(Rules{}, label.key);
    run.texts.reserve(run.rules.labels.size());
    for (const Label& label : run.rules.labels) {
        const std::string_view text =
            run.texts.emplace_back(MakeText(label.text, TextForm::readable));
        if (label.key == "bonuses") run.labels.bonuses = text;
        if (label.key == "extra_bonuses") run.labels.extra_bonuses = text;
        for (const FieldSpec& field : AllFields()) {
            if (label.key == field.column) run.labels.field[field.id] = text;
        }
    }
}

std::string FileName(const std::string& path) {
    const std::u8string name =
        std::filesystem::path(std::u8string(path.begin(), path.end())).filename().u8string();
    return MakeText(std::string(name.begin(), name.end()), TextForm::readable);
}

}  // namespace

bool ReadRulesFile(const std::string& path, std::string& contents, std::string& error) {
    std::string why;
    switch (ReadFileUpTo(path, kMaxFileBytes, contents, why)) {
        case ReadEnd::whole:
            return true;
        case ReadEnd::too_long:
            error = path + ": the rules file is longer than " + std::to_string(kMaxFileBytes) +
                    " bytes, the limit";
            return false;
        case ReadEnd::failed:
            break;
    }
    error = path + ": cannot read the rules file: " + why;
    return false;
}

bool ReadRules(const std::string& path, RunRules& run, std::vector<std::string>& errors,
               std::vector<std::string>& notices) {
    std::string contents, error;
    if (!ReadRulesFile(path, contents, error)) {
        errors.push_back(error);
        return false;
    }
    Loaded loaded = LoadRules(contents, path);
    notices = std::move(loaded.notices);
    if (!loaded.ok) {
        errors = std::move(loaded.errors);
        return false;
    }
    run.rules = std::move(loaded.rules);
    run.texts.clear();
    MakeLabels(run);
    run.shown = FileName(path) + " " + run.rules.digest;
    return true;
}

std::string GiveTables(const Rules& rules, CommonTakeTables take) {
    if (rules.tables.empty()) return "";
    if (take == nullptr) return "this Common cannot take tables";
    std::vector<std::vector<CommonRow>> rows;
    std::vector<CommonTable> tables;
    rows.reserve(rules.tables.size());
    for (const Table& table : rules.tables) {
        std::vector<CommonRow>& these = rows.emplace_back();
        for (const Row& row : table.rows)
            these.push_back({row.title.c_str(), row.text.c_str()});
        tables.push_back({TableNames()[table.id].data(), these.data(),
                          static_cast<std::uint32_t>(these.size())});
    }
    std::string errors(4096, '\0');
    const std::uint32_t faults = take(tables.data(), static_cast<std::uint32_t>(tables.size()),
                                      errors.data(), static_cast<std::uint32_t>(errors.size()));
    if (faults == 0) return "";
    errors.resize(errors.find('\0'));
    while (!errors.empty() && errors.back() == '\n')
        errors.pop_back();
    for (std::size_t at = errors.find('\n'); at != std::string::npos; at = errors.find('\n', at))
        errors.replace(at, 1, "; ");
    return "Common refused the tables: " + MakeText(errors, TextForm::readable);
}

}  // namespace host::rules
