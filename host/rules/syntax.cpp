/*
 * Turns a TOML parser's error description into a sentence that says what to change. The
 * description is split into a scope (what was being parsed) and a reason, and one case that
 * depends on the character at the error is settled first. After that a table is searched from the
 * top and the first matching row gives the words, so the order of its rows is part of the logic. A
 * description that matches no row gets a general sentence, so the caller never receives an empty
 * string.
 */
#include "host/rules/syntax.h"

namespace host::rules {
namespace {

// A parser reason and what it means. The first row whose scope (where the parser was: "string",
// "array", ...; "" for any) and reason prefix match gives the words.
struct Meaning {
    // Compared whole, unlike the reason: "date" does not match the scope "date-time". An empty
    // scope matches also when the description names none.
    std::string_view scope;
    // Only the start of the parser's reason, so that what follows, such as the character it saw,
    // does not matter. Upper and lower case count. An empty one matches every reason within its
    // scope.
    std::string_view reason;
    // Replaces the parser's message as a whole; nothing of the description is added to it.
    std::string_view plain;
};

// Kept out of the table because the choice depends on the character at the error, which the rows
// cannot test.
constexpr std::string_view kNotClosedAtLineEnd =
    "a string is not closed before the end of the line: end it with a quote on the same line";

// A narrow row must stand above a wider one that would also match. "cannot redefine existing
// table" comes before "cannot redefine existing", or a repeated table would be called a repeated
// key. The end-of-file rows for arrays, inline tables and headers come before the one for any
// scope. Rows with a scope and an empty reason take whatever reaches them, so they follow the
// general reasons: a date cut off by the end of the file is reported as an unfinished value, not
// as an invalid date. The reasons repeat the parser's wording, so a change in that wording sends
// its errors to a later row or to the general sentence.
constexpr Meaning kMeanings[] = {
    {"string", "encountered end-of-file",
     "a string is not closed before the end of the file: end it with a quote"},
    {"literal string", "encountered end-of-file",
     "a string is not closed before the end of the file: end it with a quote"},
    {"string", "unescaped control characters", "a string holds a control character: take it out"},
    {"string", "control characters", "a string holds a control character: take it out"},
    {"literal string", "control characters", "a string holds a control character: take it out"},
    {"comment", "control characters", "a comment holds a control character: take it out"},
    {"", "unknown escape sequence",
     "a string holds a backslash that starts no escape: write a backslash as \\\\"},
    {"", "escape sequence",
     "a string holds an escape TOML does not know: write the character as \\u followed by its "
     "four hex digits"},
    {"", "expected hex digit",
     "a \\u or \\U escape needs 4 or 8 hex digits: write the character's code in full"},
    {"", "values greater than U+10FFFF",
     "a \\U escape names no character: character codes end at 10FFFF"},
    {"", "unicode surrogates",
     "a string or comment holds a surrogate code (D800 to DFFF), which names no character: take "
     "it out"},
    {"", "unescaped unicode surrogates",
     "a string holds a surrogate code (D800 to DFFF), which names no character: take it out"},
    {"", "line-ending backslashes",
     "a backslash that ends a line of a \"\"\" string must be the last character on its line"},
    {"", "Encountered invalid utf-8", "the file is not valid UTF-8 here: save it as UTF-8 text"},
    {"", "Encountered overlong utf-8", "the file is not valid UTF-8 here: save it as UTF-8 text"},
    {"", "Encountered EOF during incomplete utf-8",
     "the file ends inside a character: save it as UTF-8 text"},
    {"", "cannot insert",
     "an inline table { ... } takes no keys after its closing brace: put them inside it"},
    {"", "cannot redefine existing table",
     "this table is given twice: give its keys under one [header]"},
    {"", "cannot redefine existing",
     "this key is given twice (or as a key and as a table): keep one"},
    {"", "tables with blank bare keys",
     "a table header needs a name between its brackets: [tables.NAME]"},
    {"", "[[array-of-table]] brackets", "write [[ and ]] without spaces between the brackets"},
    {"table header", "expected ']'", "a table header ends with ]: [tables.NAME]"},
    {"", "expected bare key starting character",
     "a key is a word of letters, digits, _ and -, or a string in quotes"},
    {"", "multi-line strings are prohibited in",
     "a key cannot be a \"\"\" string: write it on one line"},
    {"", "expected '=', saw", "a key is followed by = and its value: key = \"value\""},
    {"", "expected value, saw",
     "a value is missing after =: write a string in quotes, a number, [ ... ] or { ... }"},
    {"", "could not determine value type",
     "this value is none that TOML knows: write a text in quotes (\"...\"), a number, [ ... ] "
     "or { ... }"},
    {"", "expected value-terminator",
     "this value is none that TOML knows: write a text in quotes (\"...\"), a number, [ ... ] "
     "or { ... }"},
    {"", "unexpected control character",
     "a control character stands where a value should be: take it out"},
    {"", "expected value or closing ']', saw comma",
     "an array has a comma with no value before it: take the comma out"},
    {"", "expected comma or closing ']'",
     "the values of an array are separated by commas and end with ]: a comma or ] is missing"},
    {"", "expected key-value pair, saw closing '}' (dangling comma)",
     "an inline table { ... } ends with a comma: take it out, TOML allows none before }"},
    {"", "expected key-value pair or closing '}', saw comma",
     "an inline table { ... } has a comma with no key before it: take the comma out"},
    {"", "expected comma or closing '}'",
     "the keys of an inline table { ... } are separated by commas and end with } on the same "
     "line: a comma or } is missing"},
    {"", "expected key or closing '}'",
     "an inline table { ... } holds key = value pairs: write a key there"},
    {"", "expected a comment or whitespace",
     "only a # comment may follow on this line: start a new line for what comes next"},
    {"", "expected keys, tables, whitespace or comments",
     "a line holds a key = value, a [table] header or a # comment: this is none of them"},
    {"", "exceeded maximum nested value depth",
     "arrays and tables are nested too deep here: a rules file needs two levels"},
    {"", "expected '\\n' after '\\r'",
     "a carriage return stands without a line feed: save the file with ordinary line ends"},
    {"array", "encountered end-of-file",
     "an array [ ... ] is not closed before the end of the file: end it with ]"},
    {"inline table", "encountered end-of-file",
     "an inline table { ... } is not closed before the end of the file: end it with }"},
    {"table header", "encountered end-of-file",
     "a table header is not closed before the end of the file: end it with ]"},
    {"", "encountered end-of-file",
     "the file ends in the middle of a value: finish it, or take it out"},
    {"date", "", "a date is not valid: write it as 2026-12-25, or put the text in quotes"},
    {"time", "", "a time is not valid: write it as 21:30:00, or put the text in quotes"},
    {"date-time", "", "a date and time is not valid, or the text wants quotes"},
    {"date-time offset", "", "a date and time is not valid, or the text wants quotes"},
    {"decimal integer", "",
     "a number is not written as TOML takes it: digits with no leading zero, or put the text "
     "in quotes"},
    {"floating-point", "",
     "a number is not written as TOML takes it: digits with no leading zero, or put the text "
     "in quotes"},
    {"binary integer", "", "a number is not written as TOML takes it: put the text in quotes"},
    {"octal integer", "", "a number is not written as TOML takes it: put the text in quotes"},
    {"hexadecimal integer", "", "a number is not written as TOML takes it: put the text in quotes"},
    {"hexadecimal floating-point", "",
     "a number is not written as TOML takes it: put the text in quotes"},
    {"", "leading zeroes", "a number is not written as TOML takes it: digits with no leading zero"},
    {"", "underscores", "a number is not written as TOML takes it: put _ only between digits"},
    {"", "values may not begin with underscores",
     "a value cannot start with _: put the text in quotes"},
};

// The last resort for a reason that no row knows. It shows the three kinds of line a rules file is
// made of, since nothing more exact can be said.
constexpr std::string_view kOther =
    "this is not TOML as a rules file is written: key = \"value\", [tables.NAME] or a # comment";

}  // namespace

// For example, "Error while parsing table header: expected ']', saw 'x'" splits into the scope
// "table header" and the reason "expected ']', saw 'x'". The row with that scope and the prefix
// "expected ']'" matches, and the result is "a table header ends with ]: [tables.NAME]".
std::string PlainSyntaxError(std::string_view description, char at) {
    constexpr std::string_view kLead = "Error while parsing ";
    // Without the usual lead the whole description is the reason and the scope stays empty, so
    // only rows for any scope can match. Both are views into `description`; the result is a copy
    // and may outlive it.
    std::string_view scope, reason = description;
    if (description.starts_with(kLead)) {
        const std::string_view rest = description.substr(kLead.size());
        // The first colon with a space ends the scope, so a later one stays part of the reason. If
        // there is none, the lead stays in the reason too; no row starts that way, and the general
        // sentence is given.
        const std::size_t colon = rest.find(": ");
        if (colon != std::string_view::npos) {
            scope = rest.substr(0, colon);
            // Skips the colon and the space; with the space left in, no prefix would match.
            reason = rest.substr(colon + 2);
        }
    }
    const bool in_string = scope == "string" || scope == "literal string";
    // A line break inside a one-line string reaches the parser as a forbidden control character,
    // but the real trouble is the missing quote. This must come before the search, where the
    // "control characters" rows would tell the user to take out a character they cannot see. It
    // looks for "control" anywhere in the reason, as the wording may start with "unescaped". Any
    // other control character, such as 0x01, goes on to those rows.
    if (in_string && (at == '\n' || at == '\r') && reason.find("control") != std::string_view::npos)
        return std::string(kNotClosedAtLineEnd);
    for (const Meaning& meaning : kMeanings) {
        // Both tests must hold. With the scope "array" and the reason "encountered end-of-file",
        // the string rows at the top fail on the scope, and the array row is the first to match.
        if ((meaning.scope.empty() || meaning.scope == scope) && reason.starts_with(meaning.reason))
            return std::string(meaning.plain);
    }
    return std::string(kOther);
}

}  // namespace host::rules
