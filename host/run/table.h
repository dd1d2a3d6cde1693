// One table alone (`varns-roll table NAME`): a detail table through varns-roll's own generator,
// or one of the stand-in Common's tables through the rules library's own operation (FindWeakness
// and the others) on a thread that has not drawn yet, so that it is what that Common gives for
// the seed. Each result is "seed S, #K": --seed S --index K gives it back. Called by the run with
// the plug-in loaded (its Common is the one asked) on the run's thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/formats/table_results.h"
#include "host/view/labels.h"

namespace host {

struct RunPlan;
struct Plugin;

// The rules library's tables that `table` rolls alone, by their [tables.NAME] names.
std::span<const std::string_view> CommonTableNames();

// Whether `name` is a table that `table` rolls: a detail table of `labels` or a Common table.
bool IsTableName(std::string_view name, const Labels& labels);

// Every name `table` takes with `labels`, detail tables first, for messages and completions.
std::vector<std::string_view> TableNamesFor(const Labels& labels);

// Rolls results `first` to `last` of `table` for `seed`: false with `error` when the loaded
// Common has no such operation or fails. Common's tables roll on a fresh thread (StartFresh).
bool RollTable(std::string_view table, const Labels& labels, const Plugin& plugin,
               std::uint32_t seed, long long first, long long last,
               std::vector<TableResult>& results, std::string& error);

}  // namespace host
