// varnsgen_common_take_tables: the stand-in's own export (common/take_tables.h). It checks the
// tables it is given as a whole, copies their rows into storage of its own and points the
// library's tables at them.
#include "common/take_tables.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "common/stand_in.h"

namespace {

using stand_in::Row;

static_assert(COMMON_MAX_ROWS == stand_in::kMaxRows);
static_assert(COMMON_MAX_WEIGHT == stand_in::kMaxWeight);
static_assert(std::uint64_t{COMMON_MAX_ROWS} * COMMON_MAX_WEIGHT < (std::uint64_t{1} << 32),
              "a table's total weight fits 32 bits");

// The rows the library deals from in place of some built-in tables. Kept until the next call
// replaces them; the deque keeps every string where it was as more are added.
struct GivenRows {
    std::deque<std::string> texts;
    std::vector<Row> rows[stand_in::kTableCount];
    std::vector<std::uint32_t> up_to[stand_in::kTableCount];  // empty: no weights
};

// The rows in use, freed when the library unloads or the process ends, once the tables point
// at their built-in rows again.
struct InUse {
    std::unique_ptr<GivenRows> rows;
    ~InUse() { stand_in::RestoreBuiltInRows(); }
};

InUse g_in_use;

constexpr std::size_t kTitleField = 16;
constexpr std::size_t kTextField = 256;

// Faults found so far, one per line, the way the caller's buffer receives them.
struct Faults {
    std::string text;
    std::uint32_t count = 0;

    void Add(const std::string& line) {
        text += line;
        text += '\n';
        ++count;
    }
};

long TableNumber(const char* name) {
    if (name == nullptr) return -1;
    std::size_t count = 0;
    const stand_in::Table* tables = stand_in::BuiltInTables(count);
    for (std::size_t t = 0; t < count; ++t) {
        if (std::strcmp(tables[t].key, name) == 0) return static_cast<long>(t);
    }
    return -1;
}

void CheckField(Faults& faults, const std::string& where, const char* what, const char* value,
                std::size_t field) {
    if (value == nullptr) {
        faults.Add(where + ": no " + what);
        return;
    }
    const std::size_t size = std::strlen(value) + 1;
    if (size > field) {
        faults.Add(where + ": the " + what + " takes " + std::to_string(size) +
                   " bytes with its NUL; its field holds " + std::to_string(field));
    }
}

void CheckTable(Faults& faults, const CommonWeightedTable& table, std::vector<bool>& seen) {
    const long number = TableNumber(table.name);
    const std::string name = table.name != nullptr ? table.name : "(no name)";
    if (number < 0) {
        faults.Add("table " + name + ": no such table");
        return;
    }
    if (seen[static_cast<std::size_t>(number)]) faults.Add("table " + name + ": given twice");
    seen[static_cast<std::size_t>(number)] = true;
    if (table.row_count < 1 || table.row_count > COMMON_MAX_ROWS || table.rows == nullptr) {
        faults.Add("table " + name + ": " + std::to_string(table.row_count) +
                   " rows; a table has 1 to " + std::to_string(COMMON_MAX_ROWS));
        return;
    }
    for (std::uint32_t r = 0; r < table.row_count; ++r) {
        const std::string where = "table " + name + " row " + std::to_string(r + 1);
        CheckField(faults, where, "title", table.rows[r].title, kTitleField);
        CheckField(faults, where, "text", table.rows[r].text, kTextField);
        if (table.weights != nullptr &&
            (table.weights[r] < 1 || table.weights[r] > COMMON_MAX_WEIGHT)) {
            faults.Add(where + ": weight " + std::to_string(table.weights[r]) +
                       "; a weight is 1 to " + std::to_string(COMMON_MAX_WEIGHT));
        }
    }
}

void Report(const char* text, std::size_t size, char* errors, std::uint32_t errors_size) {
    if (errors == nullptr || errors_size == 0) return;
    const std::size_t n = std::min<std::size_t>(size, errors_size - 1);
    std::memcpy(errors, text, n);
    errors[n] = '\0';
}

std::unique_ptr<GivenRows> Copy(const CommonWeightedTable* tables, std::uint32_t count) {
    auto given = std::make_unique<GivenRows>();
    for (std::uint32_t t = 0; t < count; ++t) {
        const auto number = static_cast<std::size_t>(TableNumber(tables[t].name));
        std::vector<Row>& rows = given->rows[number];
        std::uint32_t whole = 0;
        for (std::uint32_t r = 0; r < tables[t].row_count; ++r) {
            const char* title = given->texts.emplace_back(tables[t].rows[r].title).c_str();
            const char* text = given->texts.emplace_back(tables[t].rows[r].text).c_str();
            rows.emplace_back(title, text);
            if (tables[t].weights != nullptr)
                given->up_to[number].push_back(whole += tables[t].weights[r]);
        }
    }
    return given;
}

std::uint32_t Take(const CommonWeightedTable* tables, std::uint32_t count, char* errors,
                   std::uint32_t errors_size) {
    Faults faults;
    if (count > 0 && tables == nullptr) faults.Add("no tables at the address given");
    std::vector<bool> seen(stand_in::kTableCount, false);
    for (std::uint32_t t = 0; tables != nullptr && t < count; ++t)
        CheckTable(faults, tables[t], seen);
    Report(faults.text.data(), faults.text.size(), errors, errors_size);
    if (faults.count > 0) return faults.count;

    std::unique_ptr<GivenRows> given = Copy(tables, count);
    stand_in::RestoreBuiltInRows();
    for (std::size_t t = 0; t < stand_in::kTableCount; ++t) {
        if (!given->rows[t].empty()) {
            stand_in::ReplaceRows(t, given->rows[t].data(), given->rows[t].size(),
                                  given->up_to[t].empty() ? nullptr : given->up_to[t].data());
        }
    }
    stand_in::ForgetRecentPicks();
    g_in_use.rows = std::move(given);
    return 0;
}

// No exception leaves a C function: running out of memory is one more fault, and the tables
// stay as they were (Copy finishes before any table changes).
std::uint32_t OutOfMemory(char* errors, std::uint32_t errors_size) {
    constexpr char kOutOfMemory[] = "out of memory\n";
    Report(kOutOfMemory, sizeof kOutOfMemory - 1, errors, errors_size);
    return 1;
}

std::uint32_t TakeOrOutOfMemory(const CommonWeightedTable* tables, std::uint32_t count,
                                char* errors, std::uint32_t errors_size) {
    try {
        return Take(tables, count, errors, errors_size);
    } catch (...) {
        return OutOfMemory(errors, errors_size);
    }
}

}  // namespace

extern "C" std::uint32_t varnsgen_common_take_tables_weighted(const CommonWeightedTable* tables,
                                                              std::uint32_t count, char* errors,
                                                              std::uint32_t errors_size) {
    return TakeOrOutOfMemory(tables, count, errors, errors_size);
}

// The tables without weights, as the weighted call takes them.
extern "C" std::uint32_t varnsgen_common_take_tables(const CommonTable* tables, std::uint32_t count,
                                                     char* errors, std::uint32_t errors_size) {
    if (tables == nullptr) return TakeOrOutOfMemory(nullptr, count, errors, errors_size);
    try {
        std::vector<CommonWeightedTable> plain;
        plain.reserve(count);
        for (std::uint32_t t = 0; t < count; ++t)
            plain.push_back({tables[t].name, tables[t].rows, tables[t].row_count, nullptr});
        return Take(plain.data(), count, errors, errors_size);
    } catch (...) {
        return OutOfMemory(errors, errors_size);
    }
}
