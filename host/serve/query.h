// What a request to `varns-roll serve` asks for, checked as the command line checks the same
// values, and the child's command line made from the checked values alone: numbers printed
// again from their parsed value, the class as its full title, kind and format from fixed lists.
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/catalog/formats.h"
#include "host/catalog/kinds.h"

namespace host::serve {

enum class Page { roll, stats };

struct Request {
    Page page = Page::roll;
    Kind kind = Kind::monster;
    std::string_view class_title;  // one of MonsterClassTitles(), or empty for any
    long long count = 1;
    std::optional<std::uint32_t> seed;      // none: the server draws one and redirects
    std::optional<long long> index;         // one character of the run: #index
    const FormatEntry* download = nullptr;  // one of Downloads(): the cards as a file, not a page
};

constexpr long long kMaxCards = 100;
constexpr long long kMaxStats = 1000000;
constexpr long long kDefaultStats = 1000;
constexpr long long kMaxIndex = 100000000;  // as the command line's -n

// The query's name=value pairs, '+' and %XX decoded. False with `error` set on a bad %-escape.
bool SplitQuery(std::string_view query, std::vector<std::pair<std::string, std::string>>& pairs,
                std::string& error);

// The request that `query` makes of `page`, or the message of what is wrong with it. An empty
// value counts as not given (a form sends every field).
struct Checked {
    Request request;
    std::string error;  // empty when the query is good
};
Checked CheckQuery(Page page, std::string_view query);

// The request as a canonical query string (no '?'), with `seed` for its seed and the index
// only when `with_index`, percent-encoded.
std::string CanonicalQuery(const Request& request, std::uint32_t seed, bool with_index);

// The path and query of the page that shows `request` (which has its seed).
std::string RequestPath(const Request& request);

// What every child gets besides the request: varns-roll's own path, the plug-in and the rules
// file (empty: none).
struct ChildSetup {
    std::string program;
    std::string plugin;
    std::string rules;
};

// The child's command line for `request`, which has its seed.
std::vector<std::string> ChildArguments(const Request& request, const ChildSetup& setup);

// The file name a download is saved under, e.g. "monster-seed-7.jsonl".
std::string DownloadName(const Request& request);

// The Content-Type of the request's answer.
const char* ContentType(const Request& request);

}  // namespace host::serve
