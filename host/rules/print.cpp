// PrintBuiltInRules: the built-in labels and the stand-in's built-in tables (vocabulary/tables.h)
// as a rules file, with comments on who draws from each table, what it must hold and which texts
// are tested.
#include <cstdio>
#include <span>
#include <string>

#include "host/catalog/fixed_texts.h"
#include "host/rules/needs.h"
#include "host/rules/rules.h"
#include "host/view/details.h"
#include "host/view/names.h"
#include "vocabulary/tables.h"

namespace host::rules {
namespace {

// Builds a complete rules file as one string, from the header down to the detail tables. Each
// helper appends its section to the same `out`, so the order of the calls in PrintBuiltInRules is
// the order of the file, and a TOML table header governs the lines after it until the next one.
// Values go through Quoted, and settings that equal their default are mostly left out. Notes and
// examples stand behind a #, so they change nothing when the file is loaded.
constexpr std::string_view kHeader =
    "# A rules file for varns-roll: the built-in labels and the stand-in Common's built-in\n"
    "# tables. `varns-roll --rules FILE` rolls with it. Change what you like; leave out\n"
    "# [labels] or a label to keep the built-in name, and a table to keep its built-in rows.\n"
    "#\n"
    "# A label is at most 32 bytes, a title 15 and a text 255 (each UTF-8, no control\n"
    "# characters). A row is a text that takes its table's title, or { title = ..., text = ... }.\n"
    "# A table has 1 to 1000 rows; some need more (see each table's note).\n"
    "#\n"
    "# A row may come up more often than others: { text = \"...\", weight = 3 } comes up three\n"
    "# times as often as a plain row (weight 1). Or a table rolls a die: give it die = \"d100\"\n"
    "# (up to d1000) and each row the faces it covers, every face on one row:\n"
    "#   [tables.food]\n"
    "#   die = \"d100\"\n"
    "#   rows = [\n"
    "#       { text = \"Carrion\", range = [1, 60] },\n"
    "#       { text = \"Whatever moves\", range = [61, 100] },\n"
    "#   ]\n"
    "# A table without a title keeps its built-in one.\n";

// A TOML basic string: quotes, backslashes and control characters escaped.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, a byte such as 0xC3 is negative and would pass the test for <
        // 0x20; the cast keeps it out of the escapes.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void Labels(std::string& out) {
    out +=
        "\n# The names the sheet, Markdown, HTML cards and the summary show for the record's\n"
        "# numbers and the two bonus blocks (CSV and JSON keep the keys), each under the line\n"
        "# that explains it. A label may name others in braces: \"{attribute_1} strike\" follows\n"
        "# whatever attribute_1 is called; {{ and }} are a brace each.\n[labels]\n";
    // The host:: is needed: inside this namespace the plain name Labels finds this function, which
    // hides the type.
    const host::Labels& built_in = StandInLabels();
    for (std::size_t i = 0; i < kLabelCount; ++i) {
        const std::string_view key = LabelKeyAt(i);
        if (!built_in.description[i].empty()) {
            out += "# ";
            out += built_in.description[i];
            out += '\n';
        }
        // A label with a pattern is printed as the pattern, braces and all, so that it still
        // follows the labels it names after the file is loaded; the others are printed as their
        // finished text.
        const std::string_view pattern = built_in.pattern[i];
        out +=
            std::string(key) + " = " + Quoted(pattern.empty() ? BuiltInLabel(key) : pattern) + "\n";
    }
}

// A list of names, as many a line as fit in 96 columns.
void NameList(std::string& out, std::string_view key, std::span<const std::string_view> names) {
    out.append(key);
    out += " = [\n";
    // Three spaces here and the one before each item make an indent of four.
    std::string line = "   ";
    for (const std::string_view name : names) {
        const std::string item = Quoted(name);
        // The 2 counts the space before the item and the comma after it: a line of 84 bytes takes
        // an item of 10, quotes included, to reach exactly 96, while one of 11 starts a new line.
        // Sizes are bytes, so names beyond ASCII wrap earlier than their width needs.
        if (line.size() + item.size() + 2 > 96) {
            out.append(line);
            out += '\n';
            line = "   ";
        }
        line += ' ';
        line.append(item);
        line += ',';
    }
    // The loop writes a line only when the next item does not fit, so the last one is still
    // waiting here. Its trailing comma is allowed in a TOML array.
    out.append(line);
    out += "\n]\n";
}

void NamesTable(std::string& out) {
    out +=
        "\n# The names characters get: a first name, then an epithet where there are epithets\n"
        "# (leave out epithets for first names alone). A character's name follows from its seed\n"
        "# and number alone. A first name is at most " +
        std::to_string(kFirstNameBytes) + " bytes, an epithet " + std::to_string(kEpithetBytes) +
        "; each list holds 1 to " + std::to_string(kMaxNames) +
        ".\n# Each kind has a table of its own: [names.human], [names.predator] and\n"
        "# [names.monster]. [names] with first and epithets gives every kind the same names.\n";
    for (const Kind kind : kKinds) {
        out += "[names." + std::string(KindName(kind)) + "]\n";
        NameList(out, "first", BuiltInNames(kind).first);
        NameList(out, "epithets", BuiltInNames(kind).epithets);
    }
}

// Every fixed text as a commented example, so that taking out a # gives it a text of its own.
void Texts(std::string& out) {
    out +=
        "\n# Your words for the texts the generators write, shown in their place wherever a "
        "person\n"
        "# reads them and in CSV (JSON keeps the generator's text beside yours). Take out the #\n"
        "# of a line and give it your own text.\n[texts]\n";
    // Both sides hold the same text, so the key is already right when the # goes and only the
    // right side needs changing.
    for (const host::FixedText& fixed : host::FixedTexts()) {
        out += "# " + std::string(fixed.what) + ":\n";
        out += "# " + Quoted(fixed.text) + " = " + Quoted(fixed.text) + "\n";
    }
    out +=
        "# And the words of varns-roll's own that a person reads: the kinds' titles, the\n"
        "# headings of the numbers, the fixed notes' titles (JSON and CSV keep the record's).\n";
    // These lines get no header of their own: with the # taken out they still belong to the
    // [texts] opened above.
    for (const host::HostWord& word : host::kHostWords) {
        out += "# " + std::string(word.what) + ":\n";
        out += "# " + Quoted(word.word) + " = " + Quoted(word.word) + "\n";
    }
}

// `id` is a position in the tables, and TestedText::table is compared with the same number. The
// notes are written before the table's header, as comments on what follows.
void Needs(std::string& out, std::size_t id) {
    const TableNeed& need = TableNeeds()[id];
    out += "\n# " + std::string(need.drawn_by) + ".\n";
    // A need of one row is not mentioned, since the header already asks that of every table. With
    // at_least 3 and by_row false the note begins "At least 3 different texts", so repeated texts
    // do not count towards it.
    if (need.at_least > 1) {
        out += std::string("# At least ") + std::to_string(need.at_least) +
               (need.by_row ? " rows" : " different texts") + ": " + need.why + ".\n";
    }
    for (const TestedText& tested : TestedTexts()) {
        if (tested.table == id) {
            out += "# Tested exactly: " + Quoted(tested.text) + "; without it, " + tested.without +
                   ".\n";
        }
    }
}

// The rows of a built-in table; `title`, when it is not "", once for them all.
void Rows(std::string& out, const vocabulary::Table& table, std::string_view title) {
    // With a shared title the rows can be bare strings; with "" each row has to carry its own
    // title in an inline table.
    const bool one_title = !title.empty();
    if (one_title) out += "title = " + Quoted(title) + "\n";
    out += "rows = [\n";
    for (const vocabulary::Row& row : table.rows) {
        if (one_title) {
            out += "    " + Quoted(row.text) + ",\n";
        } else {
            out += "    { title = " + Quoted(row.title) + ", text = " + Quoted(row.text) + " },\n";
        }
    }
    out += "]\n";
}

constexpr std::string_view kDetailsHeader =
    "\n# Detail tables: varns-roll's own, rolled for every character of their kinds and shown\n"
    "# after its notes (--no-details leaves them out). Replace one with a table of its name,\n"
    "# drop one with off = true, or add your own: [details.NAME] with a title, kinds (default\n"
    "# all; [] for a table that only other tables roll), rows (text, weight), a die formula\n"
    "# (die = \"2d6+1\", each row's range = [LOW, HIGH] of its totals) and unique = N for N\n"
    "# different rows. A row's text rolls another table with {NAME} and dice with {NdM+K};\n"
    "# {{ and }} are braces of their own.\n";

// The name goes into the header unquoted, so it must be one that TOML takes as a bare key.
void DetailTable(std::string& out, const DetailTableSpec& table) {
    out += "\n[details." + table.name + "]\ntitle = " + Quoted(table.title) + "\n";
    // Left out, `kinds` means all of them. A mask with no bits still prints, as `kinds = []`,
    // because that is a different setting: a table only other tables roll.
    if (table.kinds != host::kAllKinds) {
        out += "kinds = [";
        bool first = true;
        for (const host::KindRow& kind : host::kKindRows) {
            if ((table.kinds & host::KindBit(kind.kind)) == 0) continue;
            out += (first ? "" : ", ") + Quoted(kind.name);
            first = false;
        }
        out += "]\n";
    }
    if (!table.die.empty()) out += "die = " + Quoted(table.die) + "\n";
    if (table.unique != 1) out += "unique = " + std::to_string(table.unique) + "\n";
    out += "rows = [\n";
    for (const DetailRowSpec& row : table.rows) {
        // A table with a die gets ranges and no weights, whatever row.weight holds; without a die,
        // a weight of 1 is the default and the row shrinks to a bare string.
        if (!table.die.empty()) {
            out += "    { text = " + Quoted(row.text) + ", range = [" + std::to_string(row.low) +
                   ", " + std::to_string(row.high) + "] },\n";
        } else if (row.weight != 1) {
            out += "    { text = " + Quoted(row.text) + ", weight = " + std::to_string(row.weight) +
                   " },\n";
        } else {
            out += "    " + Quoted(row.text) + ",\n";
        }
    }
    out += "]\n";
}

}  // namespace

// Needs a valid `id` and a table with at least one row, as rows[0] is read unchecked. One
// differing title is enough to give "".
std::string_view BuiltInTitle(std::size_t id) {
    const std::span<const vocabulary::Row> rows = vocabulary::kTables[id].rows;
    for (const vocabulary::Row& row : rows) {
        if (std::string_view(row.title) != rows[0].title) return "";
    }
    return rows[0].title;
}

std::string PrintBuiltInRules() {
    std::string out(kHeader);
    Labels(out);
    NamesTable(out);
    Texts(out);
    // The one index `t` picks the notes, the name and the rows, so TableNeeds(), TableNames() and
    // kTables must keep the same order; otherwise rows would be printed under another table's
    // name.
    for (std::size_t t = 0; t < vocabulary::kTables.size(); ++t) {
        Needs(out, t);
        out += "[tables." + std::string(TableNames()[t]) + "]\n";
        Rows(out, vocabulary::kTables[t], BuiltInTitle(t));
    }
    out += kDetailsHeader;
    for (const DetailTableSpec& table : host::BuiltInDetailSpecs())
        DetailTable(out, table);
    return out;
}

}  // namespace host::rules
