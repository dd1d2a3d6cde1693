// The results of one table rolled alone (`varns-roll table NAME`, host/run/table.h) in the
// formats a person or a program reads: sheet and Markdown lines, JSON Lines, CSV (html has no
// form of them). Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct TableResult {
    std::string_view table;
    std::uint32_t seed = 0;
    long long index = 0;
    std::string title;
    std::string text;  // valid UTF-8
};

// Whether `format` has a form of table results.
bool TakesTableResults(std::string_view format);

// Appends the results in `format`; `header`: the CSV header line first.
void AppendTableResults(std::string& out, std::string_view format, bool header,
                        const std::vector<TableResult>& results);

}  // namespace host
