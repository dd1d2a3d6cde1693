// The rules file: a TOML file with the host's labels ([labels]), texts of its own for the
// generators' fixed texts ([texts]) and rows for the stand-in Common's tables ([tables.NAME]),
// each optional. Loading is a pure function of the file's bytes:
// it checks the whole file (syntax, keys, types, sizes, UTF-8, what the generators need of a
// table) and gives either the rules or every error, each naming file:line:col, the table and the
// row. Printing gives the built-in labels and tables as a commented rules file that loads back to
// the same rules. Every function here may run on any thread; none keeps state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/take_tables.h"
#include "host/catalog/classes.h"
#include "host/catalog/fields.h"
#include "host/catalog/tables.h"
#include "host/view/details.h"
#include "host/view/labels.h"

namespace host::rules {

// The label keys and the table names a rules file takes are the catalog's.
using host::DetailRowSpec;
using host::DetailTableSpec;
using host::LabelKey;
using host::LabelKeys;
using host::TableNames;

// The most bytes of a label, and of a title and a text without their NUL (the record's fields
// hold 16 and 256 bytes).
constexpr std::size_t kLabelBytes = 32;
constexpr std::size_t kTitleBytes = 15;
constexpr std::size_t kTextBytes = 255;

// The most errors a load reports; a last line says how many more there were.
constexpr std::size_t kMaxErrors = 20;

// The most sides of a table's die, as many as a table may have rows, so that each face can have
// a row of its own; and the most weight of a row (Common's limits).
constexpr std::uint32_t kMaxDie = COMMON_MAX_ROWS;
constexpr std::uint32_t kMaxWeight = COMMON_MAX_WEIGHT;

struct Row {
    std::string title;
    std::string text;
    std::uint32_t weight = 1;  // its chance against the table's other rows; a die's row: its faces
    std::uint32_t low = 0;     // a die's row: the faces low to high that it covers; else 0
    std::uint32_t high = 0;
    // The words the formats a person reads show for the row, where the record keeps `text` (a
    // text a generator tests, shown otherwise); "" to show the text.
    std::string shown = {};
    bool operator==(const Row&) const = default;
};

// One of the stand-in's 21 tables, by its position in TableNames().
struct Table {
    std::size_t id;
    std::vector<Row> rows;
    std::uint32_t die = 0;  // the sides of its die (die = "d100": 100); 0 without one
    // Dealt by weight (a die, or a weight other than 1), each draw apart from the last; else by
    // the no-repeat rule, as the built-in tables are.
    bool weighted = false;
    bool operator==(const Table&) const = default;
};

struct Label {
    std::string key;
    std::string text;
    std::string description = {};  // a label's own line for the glossary; "" keeps the library's
    bool operator==(const Label&) const = default;
};

// A names table of its own ([names], or one kind's [names.KIND]): first names, and epithets
// (maybe none). Empty `first`: the file gives none, and characters take the built-in names.
struct Names {
    std::vector<std::string> first;
    std::vector<std::string> epithets;
    bool operator==(const Names&) const = default;
};

// What a rules file gives: only the labels, texts, names and tables it names, labels in
// LabelKeys() order, texts (key: the fixed text) in FixedTexts() order and tables in
// TableNames() order.
struct Rules {
    std::vector<Label> labels;
    std::vector<Label> texts;
    std::vector<Label> words;  // [texts] for the host's words (key: the word), kHostWords order
    std::vector<Table> tables;
    Names names;  // [names]: every kind's, unless its own table below is given
    std::array<Names, kKinds.size()> kind_names;  // [names.human], [names.predator], ...
    // Its detail tables ([details.NAME]), in the file's order: shaped and typed, and checked
    // with the built-in ones as a whole (MakeDetailTables).
    std::vector<DetailTableSpec> details;
    std::string digest;  // 12 hex digits of the labels, texts, names and rows (not of comments)
    bool operator==(const Rules&) const = default;
};

struct Loaded {
    bool ok = false;  // no errors: `rules` holds the file's rules
    Rules rules;
    std::vector<std::string> errors;  // "FILE:LINE:COL: [tables.magic] row 2: ..."
    // A row's text is a near miss of a text a generator tests, and what that changes.
    std::vector<std::string> notices;
};

// Loads and checks a rules file's contents; `file` names it in every message.
Loaded LoadRules(std::string_view contents, std::string_view file);

// The built-in labels, names and every built-in table as a commented rules file.
std::string PrintBuiltInRules();

// Why a text cannot be a label, title or text: "" when it can. Invalid UTF-8 and control
// characters (C0, DEL, C1) are refused; `limit` is the most bytes.
std::string TextFault(std::string_view text, std::size_t limit);

// The stand-in Common's labels, as its labels export gives them (the vocabulary's rows,
// vocabulary/labels.h), for the printed rules and the checks that compare with them.
const Labels& StandInLabels();

// The classes whose titles the file's [texts] gives words of its own: views of `rules`.
std::vector<ClassRename> ClassRenames(const Rules& rules);

// The built-in label for `key` (a LabelKeys() key): the stand-in Common's, StandInLabels(); ""
// for another key.
std::string_view BuiltInLabel(std::string_view key);

// The title every built-in row of table `id` (its position in TableNames()) has, or "" when
// its rows have titles of their own: what a table of the file takes where it gives none, and
// what the printed rules give once for a table.
std::string_view BuiltInTitle(std::size_t id);

// The label for `key` in `rules`, or the built-in one.
std::string_view LabelFor(const Rules& rules, std::string_view key);

}  // namespace host::rules
