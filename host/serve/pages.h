// The pages of `varns-roll serve`: the forms, filled from the page's own query; the error pages;
// and the chrome that the html format writes around the cards or the summary when a run has
// --serve-page: the filled form, the rules in use, the links (reroll, downloads), each card's
// seed link and its Keep and Reroll, and the set as a `varns-roll pick` command line. Pure
// functions; any thread (the chrome: the run's).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/formats/html.h"
#include "host/serve/query.h"
#include "host/view/details.h"

namespace host::serve {

// The rules the pages name: a file's name, or "the built-in rules", and the digest.
struct RulesInUse {
    std::string name;
    std::string digest;
    // The classes the file's [texts] gives titles of its own: the built-in title, then its own.
    std::vector<std::pair<std::string, std::string>> own_class_titles = {};
    // The tables `varns-roll table` rolls with these rules (TableNamesWith); empty: the
    // built-in rules'.
    std::vector<std::string> table_names = {};
};

// The tables of a run whose rules file has the detail tables `own` ([details.NAME]): the
// detail tables the run rolls, then Common's.
std::vector<std::string> TableNamesWith(std::span<const DetailTableSpec> own);

// The tables of the served rules, which the table form offers and the table route takes.
std::span<const std::string> ServedTableNames();

// From how a run names its rules ("mine.toml 1a2b3c4d5e6f"; empty: the built-in rules).
RulesInUse RulesFromShown(std::string_view shown);

// The digest of the built-in rules (computed once).
const std::string& BuiltInDigest();

// `/` and the page of a bad query (status 400): every rolling page's form, the one of `checked`'s
// route filled from its values (on `/`, the roll's), its error beside its field.
std::string FormPage(const Checked& checked);

// The rules the server rolls with, which its own pages name and its addresses must carry: set
// once at start-up, before the server serves (until then, the built-in rules).
void SetServedRules(RulesInUse rules);
const RulesInUse& ServedRules();

// The table route's page of `request` (checked, with its seed): its form filled, the rules, its
// links (again, downloads) and `results`, the run's sheet lines of the table, escaped.
std::string TablePage(const Request& request, std::string_view results);

// A page for an error status: its reason, the message, the served rules and a link back to the
// form.
std::string ErrorPage(int status, std::string_view reason, std::string_view message);

// The chrome for the page at `address` (path and query, as RequestPath gives it: --serve-page),
// or null with `error` set when the address names no page.
std::unique_ptr<HtmlChrome> MakePageChrome(std::string_view address, std::string& error);

// The chrome for the page of `request`, checked already (a rolling route's, with its seed): the
// same as for its address.
std::unique_ptr<HtmlChrome> MakePageChrome(const Request& request);

}  // namespace host::serve
