/*
 * Turns a request's query into a checked `Request`, and a `Request` back into an address, a run
 * plan or a download's name. `CheckQuery` splits and decodes the query, stores the raw texts in
 * `Values` and lets `Checker` convert them; the first failure stops it and leaves an error with
 * the form field it belongs to. The `kRoutes` table decides which parameters a path takes and its
 * limits on n, so the checks and the builders branch on the route's row, not on its path.
 * `RequestPath` and `CanonicalQuery` write what `CheckQuery` can read again, and `RollPlan` relies
 * on values that have passed those checks.
 */
#include "host/serve/query.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>

#include "host/catalog/classes.h"
#include "host/cli/decimal.h"
#include "host/serve/pages.h"  // the page functions of the rows
#include "host/view/text.h"    // UserText

namespace host::serve {
namespace {

// Returns -1 for a character that is no hex digit; `Decode` tests for it before combining two
// digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes form encoding: '+' is a space and "%41" is 'A'. On failure `out` keeps what was decoded
// before the bad '%', so it is of use only when the result is true.
bool Decode(std::string_view text, std::string& out, std::string& error) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c != '%') {
            out += c;
        } else if (i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            // The first digit is the high half: "%2B" gives 2 * 16 + 11 = 43, a literal '+', which
            // is how a plus sign gets through.
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            error = "a '%' in the query that is not followed by two hex digits";
            return false;
        }
    }
    return true;
}

// What `/roll` takes except index and format; `CheckQuery` refuses a parameter that is missing
// from its route's list.
constexpr std::string_view kFormTakes[] = {"kind", "class", "n",    "seed",
                                           "keep", "rules", "card", "paper"};
constexpr std::string_view kRollTakes[] = {"kind",   "class", "n",     "seed", "index",
                                           "format", "keep",  "rules", "card", "paper"};
constexpr std::string_view kStatsTakes[] = {"kind", "class", "n", "seed", "rules"};
constexpr std::string_view kTableTakes[] = {"name", "n", "seed", "format", "rules"};

// ParsePicks takes no more characters than a page holds, so that n's range below is never empty.
static_assert(kMaxCards == static_cast<long long>(kMaxPicks));

// `FindRoute` and `SetRoute` return pointers and references into this table, and each `Request`
// keeps one, so the rows need static lifetime. `/` has the same limits on n as `/roll`, so both
// accept the same counts.
constexpr Route kRoutes[] = {
    {"/", kFormTakes, FormPage, false, false, kMaxCards, 1, "", "", "", "", false},
    {"/roll", kRollTakes, nullptr, false, true, kMaxCards, 1, "", "roll", "Characters", "Roll",
     false},
    {"/stats", kStatsTakes, nullptr, true, false, kMaxStats, kDefaultStats, "stats-", "summary",
     "Summary", "Summary", false},
    {"/table", kTableTakes, nullptr, false, true, kMaxTableResults, 1, "table-", "table",
     "One table", "Roll the table", true},
};

// "json, csv or markdown": the downloads as a message offers them.
std::string DownloadChoices() {
    std::string list;
    const auto downloads = Downloads();
    for (std::size_t i = 0; i < downloads.size(); ++i) {
        // The last separator is " or ", the earlier ones ", "; a single download gets none.
        if (i > 0) list += i + 1 == downloads.size() ? " or " : ", ";
        list += downloads[i]->name;
    }
    return list;
}

std::string ClassList() {
    std::string list;
    for (std::string_view title : MonsterClassTitles())
        list += fmt::format("{}{}", list.empty() ? "" : ", ", title);
    return list;
}

// The format of the request's answer: the download's, else the page's (html).
const FormatEntry& AnswerFormat(const Request& request) {
    // `FindFormat` is dereferenced unchecked, so a format named html has to stay registered.
    return *(request.download != nullptr ? request.download : FindFormat("html"));
}

bool Takes(const Route& route, std::string_view name) {
    return std::find(route.takes.begin(), route.takes.end(), name) != route.takes.end();
}

// The checks of one query, each setting the error and its field.
class Checker {
public:
    // Holds references into `checked`, which must outlive it. Checks read the texts in `v_` and
    // write results to `r_`; an empty text counts as not given, so a blank form field is no error.
    // They run on all routes, and a parameter the route doesn't take is simply empty here.
    explicit Checker(Checked& checked) : c_(checked), v_(checked.values), r_(checked.request) {}

    bool CheckKind() {
        if (v_.kind.empty()) return true;  // the default kind, as on the command line
        if (const std::optional<Kind> kind = FindKind(v_.kind)) {
            r_.kind = *kind;
            return true;
        }
        // A class title is accepted as a kind too: it stands for kind monster plus that class.
        // Real kinds were tried first, so they win over a title of the same name.
        for (std::string_view title : MonsterClassTitles()) {
            if (v_.kind == title) {
                if (!v_.class_name.empty())
                    return Fail("kind", "kind names a class already: drop class");
                r_.kind = Kind::monster;
                r_.class_title = title;
                return true;
            }
        }
        return Fail("kind",
                    fmt::format("unknown kind '{}': choose {}", UserText(v_.kind), KindChoices()));
    }

    // Needs the kind that `CheckKind` settled. Its errors name the field "kind", not "class", so
    // the form shows them beside the kind.
    bool CheckClass() {
        if (v_.class_name.empty()) return true;
        if (r_.kind != Kind::monster) {
            return Fail("kind", fmt::format("class chooses a monster class, not a {}; the "
                                            "classes: {}",
                                            KindName(r_.kind), ClassList()));
        }
        const ClassMatch match = FindMonsterClass(v_.class_name);
        if (match.result == ClassMatch::found) {
            r_.class_title = match.titles.front();
            return true;
        }
        return Fail("kind",
                    fmt::format("class '{}' {} of the classes: {}", UserText(v_.class_name),
                                match.result == ClassMatch::ambiguous ? "names more than one"
                                                                      : "names none",
                                ClassList()));
    }

    // Must run before `CheckNumbers`, whose range for n depends on how many picks are kept.
    bool CheckKeep() {
        std::string error;
        if (!ParsePicks(v_.keep, r_.keep, error)) return Fail("", "keep: " + error);
        for (auto at = r_.keep.begin(); at != r_.keep.end(); ++at) {
            // Searches only the picks before this one; finding none returns `at` itself, so the
            // first pick always passes.
            if (std::find(r_.keep.begin(), at, *at) != at)
                return Fail("", "keep: " + PickText(*at) + " is kept twice");
        }
        return true;
    }

    // The kept picks and the n new rolls share the route's maximum. With 4 picks kept, n may be 0
    // to max_count - 4 and is 0 when absent; with none kept, n starts at 1 and falls back to the
    // route's default.
    bool CheckNumbers() {
        const Route& route = *r_.route;
        const auto kept = static_cast<long long>(r_.keep.size());
        r_.count = kept > 0 ? 0 : route.default_count;
        std::string error;
        if (!v_.n.empty() && !ParseDecimal<long long>("n", v_.n, kept > 0 ? 0 : 1,
                                                      route.max_count - kept, r_.count, error))
            return Fail("n", error);
        // Without a seed the optional stays empty, which keeps "not given" apart from a given seed
        // of 0.
        if (!v_.seed.empty()) {
            std::uint32_t seed = 0;
            if (!ParseDecimal<std::uint32_t>(
                    "seed", v_.seed, 0, std::numeric_limits<std::uint32_t>::max(), seed, error))
                return Fail("seed", error);
            r_.seed = seed;
        }
        // An index excludes n and keep. `count` still holds the route's default here, so later
        // code has to look at `index` before it uses `count`.
        if (!v_.index.empty()) {
            if (!v_.n.empty()) return Fail("", "index shows one character: drop n");
            if (kept > 0) return Fail("", "index shows one character: drop keep");
            long long index = 0;
            if (!ParseDecimal<long long>("index", v_.index, 1, kMaxIndex, index, error))
                return Fail("", error);
            r_.index = index;
        }
        return true;
    }

    // A null `download` means the answer is the html page.
    bool CheckFormat() {
        if (v_.format.empty()) return true;
        for (const FormatEntry* format : Downloads()) {
            if (v_.format == format->name) {
                r_.download = format;
                return true;
            }
        }
        return Fail("", fmt::format("unknown format '{}': choose {}", UserText(v_.format),
                                    DownloadChoices()));
    }

    bool CheckRules() {
        // Lower-case digits only: "1A2B3C4D5E6F" is refused. Only the digest's shape is checked
        // here, not whether it matches the rules in use.
        const bool ok =
            v_.rules.size() == 12 && std::all_of(v_.rules.begin(), v_.rules.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
            });
        if (!v_.rules.empty() && !ok)
            return Fail("", fmt::format("rules '{}' is not a rules digest (12 hex digits)",
                                        UserText(v_.rules)));
        r_.rules = v_.rules;
        return true;
    }

    // Only the word's shape is checked, not whether such a table exists. Later code relies on that
    // shape: `CanonicalQuery` writes the name unescaped and `DownloadName` puts it in a file name.
    bool CheckTable() {
        if (!r_.route->table) return true;
        if (v_.table_name.empty()) return Fail("name", "name the table to roll");
        if (!IsTableWord(v_.table_name))
            return Fail("name", fmt::format("'{}' is no table's name", UserText(v_.table_name)));
        r_.table = v_.table_name;
        return true;
    }

    // The cards' size and paper, for the page of cards (a download has neither).
    bool CheckCards() {
        if (!v_.card.empty()) {
            const std::optional<CardSize> size = FindCardSize(v_.card);
            if (!size) {
                return Fail("card", fmt::format("unknown card size '{}': choose {}", v_.card,
                                                NameChoices(kCardSizes)));
            }
            r_.card = *size;
        }
        // A paper error goes to the field "card", like one about the size.
        if (!v_.paper.empty()) {
            r_.paper = FindPaper(v_.paper);
            if (!r_.paper) {
                return Fail("card", fmt::format("unknown paper '{}': choose {}", v_.paper,
                                                NameChoices(kPapers)));
            }
        }
        return true;
    }

private:
    // Returns false so that a check can end with `return Fail(...)`. An empty field means the
    // error belongs to no single form field.
    bool Fail(std::string_view field, std::string message) {
        c_.field = field;
        c_.error = std::move(message);
        return false;
    }

    Checked& c_;
    Values& v_;
    Request& r_;
};

// Leaves letters, digits and "-._~" as they are and escapes every other byte, so a space becomes
// "%20", which `Decode` reads back.
void AppendEncoded(std::string& out, std::string_view text) {
    constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        // Where char is signed, a byte above 0x7F would be negative and index outside `kHex`; as
        // unsigned, 0xE9 gives 14 and 9, hence "%E9".
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            u == '-' || u == '.' || u == '_' || u == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
}

}  // namespace

// Splits at '&' and '=' before decoding, so an escaped "%26" or "%3D" stays inside its value.
// "a=1&&b" gives a with "1" and b with an empty value. On failure the pairs read so far remain in
// `pairs`.
bool SplitQuery(std::string_view query, std::vector<std::pair<std::string, std::string>>& pairs,
                std::string& error) {
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (item.empty()) continue;
        // Only the first '=' separates; later ones belong to the value.
        const std::size_t eq = item.find('=');
        std::string name, value;
        if (!Decode(item.substr(0, eq), name, error)) return false;
        if (eq != std::string_view::npos && !Decode(item.substr(eq + 1), value, error))
            return false;
        pairs.emplace_back(std::move(name), std::move(value));
    }
    return true;
}

std::span<const Route> Routes() {
    return kRoutes;
}

// The match is exact, so the query must be cut off first, as `SplitTarget` does.
const Route* FindRoute(std::string_view path) {
    for (const Route& route : kRoutes)
        if (route.path == path) return &route;
    return nullptr;
}

// The first row that takes keep and rolls; the table must have one, since the search result is
// dereferenced unchecked.
const Route& SetRoute() {
    static const Route& route =
        *std::find_if(std::begin(kRoutes), std::end(kRoutes),
                      [](const Route& r) { return Takes(r, "keep") && r.rolls(); });
    return route;
}

// The returned pointer leads into this object. A new parameter needs a line here, a place in its
// routes' lists, a check in `Checker` and, to survive in links, a line in `CanonicalQuery`.
std::string* Values::Field(std::string_view name) {
    if (name == "kind") return &kind;
    if (name == "class") return &class_name;
    if (name == "n") return &n;
    if (name == "seed") return &seed;
    if (name == "index") return &index;
    if (name == "format") return &format;
    if (name == "keep") return &keep;
    if (name == "rules") return &rules;
    if (name == "card") return &card;
    if (name == "paper") return &paper;
    if (name == "name") return &table_name;
    return nullptr;
}

// `route` must outlive the result, which keeps its address. If `error` is set, the request may be
// only partly filled, while `values` holds the texts stored until then for refilling the form.
Checked CheckQuery(const Route& route, std::string_view query) {
    Checked checked;
    checked.request.route = &route;
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!SplitQuery(query, pairs, checked.error)) return checked;
    // These views point at the names in `pairs`, which must not change during the loop.
    std::vector<std::string_view> seen;
    for (const auto& [name, value] : pairs) {
        std::string* field = checked.values.Field(name);
        if (!Takes(route, name) || field == nullptr) {
            checked.error = "unknown parameter '" + UserText(name) + "'";
            return checked;
        }
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
            checked.error = "parameter '" + UserText(name) + "' given more than once";
            return checked;
        }
        seen.push_back(name);
        *field = value;
    }
    // The chain stops at the first failure, so the first error is the one reported. Kind has to
    // precede class, and keep has to precede the numbers.
    Checker check(checked);
    (void)(check.CheckKind() && check.CheckClass() && check.CheckKeep() && check.CheckNumbers() &&
           check.CheckFormat() && check.CheckRules() && check.CheckCards() && check.CheckTable());
    return checked;
}

bool IsTableWord(std::string_view name) {
    return !name.empty() && name.size() <= kMaxTableName &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
           });
}

// Writes the parameters in a fixed order, so equal requests give equal text; for a table, say,
// "name=loot&n=1&seed=7". The seed comes from the argument alone: pass none and the address has no
// seed, even if the request has one.
std::string CanonicalQuery(const Request& request, std::optional<std::uint32_t> seed) {
    if (request.route != nullptr && request.route->table) {
        std::string q = "name=" + request.table;  // a TableWord needs no escape
        fmt::format_to(std::back_inserter(q), "&n={}", request.count);
        if (seed) fmt::format_to(std::back_inserter(q), "&seed={}", *seed);
        if (!request.rules.empty()) q += "&rules=" + request.rules;
        if (request.download != nullptr) {
            q += "&format=";
            q += request.download->name;
        }
        return q;
    }
    std::string q = "kind=";
    q += KindName(request.kind);
    if (!request.class_title.empty()) {
        q += "&class=";
        AppendEncoded(q, request.class_title);
    }
    // Never both, because `CheckNumbers` refuses an index together with n.
    if (request.index) {
        fmt::format_to(std::back_inserter(q), "&index={}", *request.index);
    } else {
        fmt::format_to(std::back_inserter(q), "&n={}", request.count);
    }
    if (seed) fmt::format_to(std::back_inserter(q), "&seed={}", *seed);
    if (!request.keep.empty()) {
        // A pick's text needs no escape: its spaces as '+', as a form sends them.
        q += "&keep=";
        for (const char c : PicksText(request.keep))
            q += c == ' ' ? '+' : c;
    }
    if (!request.rules.empty()) q += "&rules=" + request.rules;
    // The default size is left out; reading the address back without it gives the same card.
    if (request.card != kDefaultCardSize) {
        q += "&card=";
        q += CardSizeOf(request.card).name;
    }
    if (request.paper) {
        q += "&paper=";
        q += PaperOf(*request.paper).name;
    }
    if (request.download != nullptr) {
        q += "&format=";
        q += request.download->name;
    }
    return q;
}

std::string RequestPath(const Request& request) {
    return RequestPath(request, request.seed);
}

// Unlike `CanonicalQuery`, this needs `request.route` to be set.
std::string RequestPath(const Request& request, std::optional<std::uint32_t> seed) {
    return std::string(request.route->path) + '?' + CanonicalQuery(request, seed);
}

// Both parts are views into `target`. "/roll?n=2" gives "/roll" and "n=2"; without a '?' the query
// is empty.
std::pair<std::string_view, std::string_view> SplitTarget(std::string_view target) {
    const std::size_t q = target.find('?');
    if (q == std::string_view::npos) return {target, {}};
    return {target.substr(0, q), target.substr(q + 1)};
}

// Chooses between a table, kept picks alone, and a roll that may add picks to new characters. A
// missing seed becomes 0, so a caller that wants another must set it beforehand.
RunPlan RollPlan(const Request& request, const ChildSetup& setup) {
    RunPlan plan;
    plan.picks = request.keep;
    if (request.route->table) {
        // As `varns-roll table NAME -n N --seed S`; the page shows the sheet's lines.
        plan.table = request.table;
        plan.count = request.count;
        plan.seed = request.seed.value_or(0);
        plan.format = "sheet";
    } else if (request.count == 0 && !request.keep.empty()) {
        // pick: the run's own seed is the first one's, and it rolls none of its own.
        plan.kind = request.keep.front().kind;
        plan.seed = request.keep.front().seed;
        plan.count = 0;
    } else {
        plan.kind = request.kind;
        plan.class_title = request.class_title;
        plan.seed = request.seed.value_or(0);
        if (request.index) {
            plan.index = *request.index;
        } else {
            plan.count = request.count;
        }
        plan.stats = request.route->stats;
    }
    // Comes after the branches above so that a download's format replaces the "sheet" set for a
    // table. Only an html page gets its own address, card size and paper.
    if (request.download != nullptr) {
        plan.format = request.download->name;
    } else if (!request.route->table) {
        plan.format = "html";
        plan.serve_page = RequestPath(request);
        plan.card = request.card;
        plan.paper = request.paper;
    }
    plan.plugin = setup.plugin;
    plan.rules = setup.rules;
    // The server showed the rules file's notices once, at start-up: a roll leaves them out, so
    // that what it says on a failure is its error alone.
    plan.quiet = !setup.rules.empty();
    return plan;
}

// Examples: "loot-seed-7" for a table, "set-of-5" for 3 kept picks with n=2, and for a single
// character the index after the seed, as in "-seed-7-3". The extension follows the answer's
// format.
std::string DownloadName(const Request& request) {
    std::string name;
    if (request.route != nullptr && request.route->table) {
        name = fmt::format("{}-seed-{}", request.table, request.seed.value_or(0));
    } else if (!request.keep.empty()) {
        name =
            fmt::format("set-of-{}", request.keep.size() + static_cast<std::size_t>(request.count));
    } else {
        name = fmt::format("{}-seed-{}", KindName(request.kind), request.seed.value_or(0));
        if (request.index) fmt::format_to(std::back_inserter(name), "-{}", *request.index);
    }
    fmt::format_to(std::back_inserter(name), ".{}", AnswerFormat(request).extension);
    return name;
}

std::string_view ContentType(const Request& request) {
    return AnswerFormat(request).media_type;
}

}  // namespace host::serve
