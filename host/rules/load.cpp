// LoadRules: parses a rules file with toml++ and checks it as a whole. The only file that
// includes toml++ (header-only, TOML_HEADER_ONLY from the build), without its exceptions: a
// syntax error comes back as a parse result.
#define TOML_EXCEPTIONS 0
// Turns the text of a rules file into checked rules or a list of errors. LoadRules parses it, and
// the Checker walks the resulting tree through CheckLabels and CheckTables, noting a fault and
// going on, so that one run can report many. Errors and notices gather in the Checker until Finish
// sorts them, limits the errors, and either gives the rules their digest or empties them. The
// TOML_ defines must come before the include, because the header reads them while it is compiled.
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "common/take_tables.h"
#include "host/rules/needs.h"
#include "host/rules/rules.h"

namespace host::rules {
namespace {

// A key or a parser message as a message may show it: printable ASCII and valid UTF-8 kept,
// anything else as '?', at most 40 bytes.
std::string Shown(std::string_view text) {
    std::string out;
    // Works by whole characters: a byte and the continuation bytes after it (10xxxxxx) form one
    // piece, which is kept or becomes a single '?'. The length is tested before a piece is added,
    // so no character is split; 39 bytes followed by a three-byte character give 42.
    for (std::size_t at = 0; at < text.size() && out.size() < 40;) {
        std::size_t end = at + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        const std::string_view piece = text.substr(at, end - at);
        out += TextFault(piece, 4).empty() ? std::string(piece) : std::string("?");
        at = end;
    }
    if (out.size() >= 40 && text.size() > 40) out += "...";
    return out;
}

// The words carry their article because they go straight into messages such as "must be a table,
// not an integer".
const char* TypeName(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::table:
            return "a table";
        case toml::node_type::array:
            return "an array";
        case toml::node_type::string:
            return "a string";
        case toml::node_type::integer:
            return "an integer";
        case toml::node_type::floating_point:
            return "a float";
        case toml::node_type::boolean:
            return "a boolean";
        case toml::node_type::date:
            return "a date";
        case toml::node_type::time:
            return "a time";
        case toml::node_type::date_time:
            return "a date-time";
        default:
            return "nothing";
    }
}

// FNV-1a over `bytes` and a closing 0xFF, a byte that no valid UTF-8 holds, so that moving a
// byte from one string to the next changes the digest.
std::uint64_t Fnv(std::uint64_t hash, std::string_view bytes) {
    constexpr std::uint64_t kPrime = 0x100000001B3ull;
    for (const char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * kPrime;
    return (hash ^ 0xFFu) * kPrime;
}

// The digest of the labels and rows a file gives.
std::string Digest(const Rules& rules) {
    // Hashes the checked values, not the file's bytes, so comments and spacing do not count, nor
    // does the order of labels or of tables, which the Checker has put in a fixed order. The order
    // of rows within a table does count. A title given once for the table hashes the same as that
    // title repeated in each row.
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const Label& label : rules.labels) {
        hash = Fnv(Fnv(Fnv(hash, "label"), label.key), label.text);
    }
    for (const Table& table : rules.tables) {
        hash = Fnv(Fnv(hash, "table"), TableNames()[table.id]);
        for (const Row& row : table.rows)
            hash = Fnv(Fnv(hash, row.title), row.text);
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    // Takes the top 48 bits, highest first: the shifts run 60, 56, and so on to 16, which makes 12
    // digits.
    for (int shift = 60; out.size() < 12; shift -= 4)
        out += kDigits[(hash >> shift) & 0xF];
    return out;
}

// Checks one file and builds its Loaded. Check and SyntaxError are the two ways in, and both end
// in Finish, which moves the result out, so a Checker serves for one call only.
class Checker {
public:
    explicit Checker(std::string_view file) : file_(file) {}

    // Both sections are optional: a file with neither passes and gives empty rules. An unknown key
    // is an error, so a misspelt section name cannot go unnoticed.
    Loaded Check(const toml::table& root) {
        for (const auto& [key, node] : root) {
            if (key.str() == "labels") {
                if (const toml::table* labels = Expect<toml::table>(node, "[labels]"))
                    CheckLabels(*labels);
            } else if (key.str() == "tables") {
                if (const toml::table* tables = Expect<toml::table>(node, "[tables]"))
                    CheckTables(*tables);
            } else {
                Error(key.source(), "",
                      "unknown key \"" + Shown(key.str()) +
                          "\": a rules file has [labels] and [tables.NAME]");
            }
        }
        return Finish();
    }

    // There is no tree to walk after a syntax error, so it is the one error reported. The parser's
    // description goes through Shown, which also cuts it short.
    Loaded SyntaxError(const toml::parse_error& error) {
        Error(error.source(), "", "syntax error: " + Shown(error.description()));
        return Finish();
    }

private:
    std::string At(const toml::source_region& where) const {
        return file_ + ":" + std::to_string(where.begin.line) + ":" +
               std::to_string(where.begin.column) + ": ";
    }

    // toml++ hands a table's keys in key order: errors and notices are kept with their place
    // and put in file order at the end.
    struct Placed {
        toml::source_position at;
        std::string message;
    };

    void Error(const toml::source_region& where, const std::string& context,
               const std::string& message) {
        // Past the limit an error is only counted, and Finish adds that count to its closing line.
        // The ones kept are the first found, which need not be the first in the file.
        if (errors_.size() == kMaxKept) {
            ++more_;
            return;
        }
        errors_.push_back(
            {where.begin, At(where) + (context.empty() ? "" : context + ": ") + message});
    }

    static std::vector<std::string> InFileOrder(std::vector<Placed>& placed) {
        // Stable, so that messages for the same place stay in the order in which they were found.
        std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
            return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column;
        });
        std::vector<std::string> out;
        for (Placed& each : placed)
            out.push_back(std::move(each.message));
        return out;
    }

    // The node as T, or an error naming what it should be.
    template <typename T>
    const T* Expect(const toml::node& node, const std::string& context) {
        // The pointer leads into the parsed tree, so it is good only while the parse result lives.
        // A null return means that the error has already been recorded, and callers just go on.
        if (const T* value = node.as<T>()) return value;
        const char* wanted = std::is_same_v<T, toml::table>   ? "a table"
                             : std::is_same_v<T, toml::array> ? "an array"
                                                              : "a string";
        Error(node.source(), context, std::string("must be ") + wanted + ", not " + TypeName(node));
        return nullptr;
    }

    // A string within `limit` bytes, valid UTF-8 without controls; `what` names it.
    const std::string* CheckedText(const toml::node& node, const std::string& context,
                                   const char* what, std::size_t limit, const char* field) {
        const auto* value = node.as_string();
        if (value == nullptr) {
            Error(node.source(), context,
                  std::string("the ") + what + " must be a string, not " + TypeName(node));
            return nullptr;
        }
        std::string fault = TextFault(value->get(), limit);
        if (!fault.empty()) {
            // The note about the field's size is added only when the text is over `limit` and the
            // fault is worded "is ...". A text that is too long but was refused for another reason
            // does not get it, and neither does a caller that passes an empty `field`.
            if (fault.starts_with("is ") && value->get().size() > limit && *field != '\0')
                fault += std::string(" (") + field + ")";
            Error(node.source(), context, std::string("the ") + what + " " + fault);
            return nullptr;
        }
        return &value->get();
    }

    void CheckLabels(const toml::table& labels) {
        // Keyed by the name from LabelKeys, so that the loop below can look the labels up in that
        // list's order.
        std::map<std::string_view, std::string> given;
        for (const auto& [key, node] : labels) {
            const auto known = std::find_if(LabelKeys().begin(), LabelKeys().end(),
                                            [&](const LabelKey& k) { return key.str() == k.key; });
            const std::string context = "[labels] " + Shown(key.str());
            if (known == LabelKeys().end()) {
                Error(key.source(), "[labels]",
                      "unknown label \"" + Shown(key.str()) +
                          "\" (the labels are the CSV columns, such as attribute_1, and "
                          "bonuses and extra_bonuses)");
                continue;
            }
            const std::string* text = CheckedText(node, context, "label", kLabelBytes, "");
            if (text == nullptr) continue;
            if (text->empty()) {
                Error(node.source(), context, "the label is empty");
                continue;
            }
            given[known->key] = *text;
        }
        // Walks the known keys and not the file's, which gives the labels the same order however
        // the file arranges them; the digest relies on this.
        for (const LabelKey& key : LabelKeys()) {
            const auto found = given.find(key.key);
            if (found != given.end()) loaded_.rules.labels.push_back({key.key, found->second});
        }
    }

    void CheckTables(const toml::table& tables) {
        // Ordered by table id, so the tables reach the rules, and the digest, in the order of
        // TableNames.
        std::map<std::size_t, Table> given;
        for (const auto& [key, node] : tables) {
            const auto name = std::find(TableNames().begin(), TableNames().end(), key.str());
            if (name == TableNames().end()) {
                Error(key.source(), "[tables]",
                      "unknown table \"" + Shown(key.str()) +
                          "\" (the tables are damage, abilities, magic, food, orientation, "
                          "weakness, bionic_limbs, cybernetics, bionic_accessories_0 to 4, "
                          "spells_1 to 4, psionics_0 to 3)");
                continue;
            }
            const auto id = static_cast<std::size_t>(name - TableNames().begin());
            const std::string context = "[tables." + std::string(*name) + "]";
            const toml::table* table = Expect<toml::table>(node, context);
            if (table == nullptr) continue;
            Table checked{id, {}};
            // A table that fails is left out here, but it has also recorded an error, so Finish
            // will empty the rules: a file is never taken in part.
            if (CheckTable(*table, context, checked)) given.emplace(id, std::move(checked));
        }
        for (auto& [id, table] : given)
            loaded_.rules.tables.push_back(std::move(table));
    }

    // Fills `out` with the table's rows and returns true only if everything in the table passed.
    // Each way to false has recorded an error.
    bool CheckTable(const toml::table& table, const std::string& context, Table& out) {
        const std::string* title = nullptr;
        const toml::array* rows = nullptr;
        bool ok = true;
        // The keys are gathered first and the rows checked after the loop, because "rows" comes
        // before "title" in key order and a row may need the table's title.
        for (const auto& [key, node] : table) {
            if (key.str() == "title") {
                title = CheckedTitle(node, context);
                ok = ok && title != nullptr;
            } else if (key.str() == "rows") {
                rows = Expect<toml::array>(node, context + " rows");
                ok = ok && rows != nullptr;
            } else {
                Error(key.source(), context,
                      "unknown key \"" + Shown(key.str()) + "\" (a table has title and rows)");
                ok = false;
            }
        }
        if (rows == nullptr) {
            // Says that rows are missing only if nothing else was wrong; otherwise `rows` of the
            // wrong type would be reported twice.
            if (ok) Error(table.source(), context, "has no rows = [...]");
            return false;
        }
        // All rows are checked even after one fails, so that each bad row is named. Messages count
        // from 1: index 0 is "row 1".
        for (std::size_t r = 0; r < rows->size(); ++r) {
            Row row;
            if (CheckRow(*rows->get(r), context + " row " + std::to_string(r + 1), title, row))
                out.rows.push_back(std::move(row));
            else
                ok = false;
        }
        // Rows are counted only if all of them passed. With one of three rows refused, the count
        // would be 2 and could raise a second, misleading error.
        return ok && CheckCount(*rows, context, out);
    }

    // Used for a table's title and for a row's own, so both keep the same limit. Null means that
    // the error has been recorded.
    const std::string* CheckedTitle(const toml::node& node, const std::string& context) {
        const std::string* title = CheckedText(node, context, "title", kTitleBytes,
                                               "a title field is 16 bytes with its NUL");
        if (title != nullptr && title->empty()) {
            Error(node.source(), context, "the title is empty");
            return nullptr;
        }
        return title;
    }

    // Accepts a row as a plain string, which is its text, or as a table with a text and perhaps a
    // title. `title` comes in as the table's title, or null if it has none, and a title in the row
    // replaces it for that row alone.
    bool CheckRow(const toml::node& node, const std::string& context, const std::string* title,
                  Row& row) {
        const toml::node* text = &node;
        if (const toml::table* fields = node.as_table()) {
            // Cleared so that a row table without a text key can be told apart after the loop. The
            // value's type is not looked at here; CheckedText does that for both forms of row.
            text = nullptr;
            bool ok = true;
            for (const auto& [key, value] : *fields) {
                if (key.str() == "title") {
                    title = CheckedTitle(value, context);
                    ok = ok && title != nullptr;
                } else if (key.str() == "text") {
                    text = &value;
                } else {
                    Error(key.source(), context,
                          "unknown key \"" + Shown(key.str()) + "\" (a row has title and text)");
                    ok = false;
                }
            }
            // Stops before the checks below, so that a row whose title was refused is not also
            // said to have none.
            if (!ok) return false;
            if (text == nullptr) {
                Error(node.source(), context, "has no text");
                return false;
            }
        } else if (!node.is_string()) {
            Error(node.source(), context,
                  std::string("must be a string or { title = ..., text = ... }, not ") +
                      TypeName(node));
            return false;
        }
        // Reached by a plain string, or a row table without a title, when the table has no title
        // to lend.
        if (title == nullptr) {
            Error(node.source(), context, "has no title, and its table gives none");
            return false;
        }
        const std::string* checked = CheckedText(*text, context, "text", kTextBytes,
                                                 "a text field is 256 bytes with its NUL");
        if (checked == nullptr) return false;
        row = Row{*title, *checked};
        return true;
    }

    // How many rows, and whether the generators' sets can be drawn from them.
    bool CheckCount(const toml::array& rows, const std::string& context, const Table& table) {
        const TableNeed& need = TableNeeds()[table.id];
        const std::size_t count = table.rows.size();
        if (count == 0) {
            Error(rows.source(), context, "has no rows; give at least one or leave the table out");
            return false;
        }
        if (count > kMaxRows) {
            Error(rows.source(), context,
                  "has " + std::to_string(count) + " rows; a table holds at most " +
                      std::to_string(kMaxRows));
            return false;
        }
        std::set<std::string_view> texts;
        for (const Row& row : table.rows)
            texts.insert(row.text);
        // Where the need is not by row, only different texts count, whatever their titles: five
        // rows of which two share a text count as 4, and fail a need of at least 5.
        const std::size_t different = need.by_row ? count : texts.size();
        if (different < need.at_least) {
            const std::string what =
                need.by_row ? (different == 1 ? " row" : " rows")
                            : (different == 1 ? " different text" : " different texts");
            Error(rows.source(), context,
                  "has " + std::to_string(different) + what + "; " + need.why +
                      ", so it needs at least " + std::to_string(need.at_least));
            return false;
        }
        // A missing tested text is a notice and not an error, so the table still passes. It is
        // placed at the rows array, since there is no single row to point to.
        for (const TestedText& tested : TestedTexts()) {
            if (tested.table == table.id && texts.count(tested.text) == 0) {
                notices_.push_back(
                    {rows.source().begin, At(rows.source()) + context + ": no row has the text \"" +
                                              tested.text + "\": " + tested.without});
            }
        }
        return true;
    }

    // The order of the steps matters: errors are sorted before the list is cut, so that the
    // earliest in the file among those kept are shown, and the closing line is added last, so that
    // it stays at the end.
    Loaded Finish() {
        loaded_.errors = InFileOrder(errors_);
        loaded_.notices = InFileOrder(notices_);
        if (loaded_.errors.size() > kMaxErrors) {
            // Adds the errors cut here to those that were never kept. With three over kMaxErrors
            // and none dropped before, the closing line says "3 more errors not shown".
            more_ += loaded_.errors.size() - kMaxErrors;
            loaded_.errors.resize(kMaxErrors);
        }
        if (more_ > 0) {
            loaded_.errors.push_back(file_ + ": " + std::to_string(more_) + " more error" +
                                     (more_ == 1 ? "" : "s") + " not shown");
        }
        loaded_.ok = loaded_.errors.empty();
        // The digest needs the finished rules, so it is made here, after both sections. On failure
        // the rules and notices are emptied, so a caller gets either complete rules or errors,
        // never a mixture.
        if (loaded_.ok) {
            loaded_.rules.digest = Digest(loaded_.rules);
        } else {
            loaded_.rules = Rules{};
            loaded_.notices.clear();
        }
        return std::move(loaded_);
    }

    static constexpr std::size_t kMaxRows = COMMON_MAX_ROWS;
    // Errors held before sorting, so that a hostile file cannot fill memory with them.
    static constexpr std::size_t kMaxKept = 4096;

    std::string file_;
    Loaded loaded_;
    std::vector<Placed> errors_;
    std::vector<Placed> notices_;
    // Errors that are counted but not listed: those past kMaxKept, then those past kMaxErrors.
    std::size_t more_ = 0;
};

}  // namespace

Loaded LoadRules(std::string_view contents, std::string_view file) {
    Checker checker(file);
    // Held in a local because the Checker uses pointers into the tree until it returns. `file`
    // only names the source in messages; nothing is read from disk here.
    toml::parse_result parsed = toml::parse(contents, file);
    if (!parsed) return checker.SyntaxError(parsed.error());
    return checker.Check(parsed.table());
}

}  // namespace host::rules
