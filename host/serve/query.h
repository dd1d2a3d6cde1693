// What a request to `varns-roll serve` asks for, checked as the command line checks the same
// values, and the run plan made from the checked values alone, as the command line would make
// it: the class as its full title, kinds, picks and formats from fixed lists. The pages, their
// queries and their downloads are rows of the tables below. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/catalog/cards.h"
#include "host/catalog/kinds.h"
#include "host/cli/cli.h"
#include "host/cli/pick.h"
#include "host/formats/formats.h"

namespace host::serve {

struct Checked;

// The page that the server writes itself for a good query of its route (host/serve/pages.h).
using PageFunction = std::string (*)(const Checked& checked);

// A page of the server: one row each, answered from the row: by its page function, or else by a
// worker's roll.
struct Route {
    std::string_view path;                    // "/roll"
    std::span<const std::string_view> takes;  // the query's parameters
    PageFunction page;                        // the page it writes (the form); null: it rolls
    bool stats;                               // the summary (--stats) instead of cards
    bool downloads;                           // format=json|csv|markdown answers a download
    long long max_count;                      // n: 1 to this, kept characters included
    long long default_count;                  // n when the query gives none
    std::string_view field_prefix;            // of its form's fields' ids: "stats-" (stats-n)
    std::string_view button_id;               // its form's button's id
    std::string_view form_title;              // its form's heading on the form page
    std::string_view button;                  // its form's button's text
    bool table;                               // one table's results (`varns-roll table`)

    bool rolls() const { return page == nullptr; }
};

// Every page, the form first.
std::span<const Route> Routes();

// The row of `path`, or null.
const Route* FindRoute(std::string_view path);

// The page that holds a set (its row takes `keep`): where the cards' links and controls lead.
const Route& SetRoute();

// The query's values as given, kept to fill the form again.
struct Values {
    std::string kind, class_name, n, seed, index, format, keep, rules, card, paper, table_name;
    std::string* Field(std::string_view name);
};

struct Request {
    const Route* route = nullptr;
    Kind kind = Kind::monster;
    std::string_view class_title;           // one of MonsterClassTitles(), or empty for any
    long long count = 1;                    // new characters, besides the kept ones
    std::optional<std::uint32_t> seed;      // none: the server draws one and redirects
    std::optional<long long> index;         // one character of the run: #index
    const FormatEntry* download = nullptr;  // one of Downloads(): the cards as a file, not a page
    std::vector<Pick> keep;                 // the set's kept characters, written first
    std::string rules;  // the rules digest that the address was made with; empty: none
    CardSize card = kDefaultCardSize;  // the page's cards' size
    std::optional<Paper> paper;        // the paper they print on; none: as --paper's default
    std::string table;                 // the table route's: the table rolled, a TableWord
};

constexpr long long kMaxCards = static_cast<long long>(kMaxPicks);  // as a set holds
constexpr long long kMaxStats = 1000000;
constexpr long long kDefaultStats = 1000;
constexpr long long kMaxIndex = kMaxStreamIndex;  // as the command line's -n and --index
constexpr long long kMaxTableResults = 10000;
constexpr std::size_t kMaxTableName = 64;

// Whether `name` can name a table: 1 to kMaxTableName of a-z, 0-9, '-' and '_'. Which tables
// the run has is the run's to say.
bool IsTableWord(std::string_view name);

// The query's name=value pairs, '+' and %XX decoded. False with `error` set on a bad %-escape.
bool SplitQuery(std::string_view query, std::vector<std::pair<std::string, std::string>>& pairs,
                std::string& error);

// The request that `query` makes of `route`, or the message of what is wrong with it and the
// field it belongs to. An empty value counts as not given (a form sends every field). `kind`
// takes a kind or a monster class's full title (the form offers the classes as monster choices);
// `class` takes a title or a word of one, with a monster.
struct Checked {
    Request request;
    Values values;
    std::string error;  // empty when the query is good
    std::string field;  // the parameter the error is about; empty for the query as a whole
};
Checked CheckQuery(const Route& route, std::string_view query);

// The request as a canonical query string (no '?'), percent-encoded: the kind and class, the
// index or the count, `seed` (none: left out, so that the server draws one), the kept
// characters, the rules digest, the download.
std::string CanonicalQuery(const Request& request, std::optional<std::uint32_t> seed);

// The path and query of the page that shows `request`, with its own seed or with `seed`.
std::string RequestPath(const Request& request);
std::string RequestPath(const Request& request, std::optional<std::uint32_t> seed);

// A request target's path and query, split at its first '?' (the query empty without one).
std::pair<std::string_view, std::string_view> SplitTarget(std::string_view target);

// What every run gets besides the request: varns-roll's own path, the plug-in and the rules
// file (empty: none), as the server's workers are started with them.
struct ChildSetup {
    std::string program;
    std::string plugin;
    std::string rules;
};

// The plan of the run for `request`, which has its seed: what ParseRun gives for the command
// line of the same values (the page's with --serve-page, or the download's).
RunPlan RollPlan(const Request& request, const ChildSetup& setup);

// The file name a download is saved under, e.g. "monster-seed-7.jsonl".
std::string DownloadName(const Request& request);

// The Content-Type of the request's answer.
std::string_view ContentType(const Request& request);

}  // namespace host::serve
