#include "host/serve/query.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>

#include "host/catalog/classes.h"
#include "host/catalog/formats.h"
#include "host/cli/decimal.h"

namespace host::serve {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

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
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            error = "a '%' in the query that is not followed by two hex digits";
            return false;
        }
    }
    return true;
}

// "json, csv or markdown": the downloads as a message offers them.
std::string DownloadChoices() {
    std::string list;
    const auto downloads = Downloads();
    for (std::size_t i = 0; i < downloads.size(); ++i) {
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

// The parameters each page takes.
constexpr std::array<std::string_view, 6> kRollNames{"kind", "class", "n",
                                                     "seed", "index", "format"};
constexpr std::array<std::string_view, 4> kStatsNames{"kind", "class", "n", "seed"};

bool Takes(Page page, std::string_view name) {
    if (page == Page::roll)
        return std::find(kRollNames.begin(), kRollNames.end(), name) != kRollNames.end();
    return std::find(kStatsNames.begin(), kStatsNames.end(), name) != kStatsNames.end();
}

struct Values {
    std::string kind, class_name, n, seed, index, format;
    std::string* Field(std::string_view name) {
        if (name == "kind") return &kind;
        if (name == "class") return &class_name;
        if (name == "n") return &n;
        if (name == "seed") return &seed;
        if (name == "index") return &index;
        if (name == "format") return &format;
        return nullptr;
    }
};

bool CheckKind(const Values& v, Request& r, std::string& error) {
    // No kind is the default, as on the command line.
    if (v.kind.empty()) return true;
    if (const std::optional<Kind> kind = FindKind(v.kind)) {
        r.kind = *kind;
        return true;
    }
    error = fmt::format("unknown kind '{}': choose {}", v.kind, KindChoices());
    return false;
}

bool CheckClass(const Values& v, Request& r, std::string& error) {
    if (v.class_name.empty()) return true;
    if (r.kind != Kind::monster) {
        error = fmt::format("class chooses a monster class, not a {}; the classes: {}",
                            KindName(r.kind), ClassList());
        return false;
    }
    const ClassMatch match = FindMonsterClass(v.class_name);
    if (match.result == ClassMatch::found) {
        r.class_title = match.titles.front();
        return true;
    }
    error = fmt::format(
        "class '{}' {} of the classes: {}", v.class_name,
        match.result == ClassMatch::ambiguous ? "names more than one" : "names none", ClassList());
    return false;
}

bool CheckNumbers(const Values& v, Request& r, std::string& error) {
    const long long most = r.page == Page::roll ? kMaxCards : kMaxStats;
    r.count = r.page == Page::roll ? 1 : kDefaultStats;
    if (!v.n.empty() && !ParseDecimal<long long>("n", v.n, 1, most, r.count, error)) return false;
    if (!v.seed.empty()) {
        std::uint32_t seed = 0;
        if (!ParseDecimal<std::uint32_t>("seed", v.seed, 0,
                                         std::numeric_limits<std::uint32_t>::max(), seed, error))
            return false;
        r.seed = seed;
    }
    if (!v.index.empty()) {
        if (!v.n.empty()) {
            error = "index shows one character: drop n";
            return false;
        }
        long long index = 0;
        if (!ParseDecimal<long long>("index", v.index, 1, kMaxIndex, index, error)) return false;
        r.index = index;
    }
    return true;
}

bool CheckFormat(const Values& v, Request& r, std::string& error) {
    if (v.format.empty()) return true;
    for (const FormatEntry* format : Downloads()) {
        if (v.format == format->name) {
            r.download = format;
            return true;
        }
    }
    error = fmt::format("unknown format '{}': choose {}", v.format, DownloadChoices());
    return false;
}

void AppendEncoded(std::string& out, std::string_view text) {
    constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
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

bool SplitQuery(std::string_view query, std::vector<std::pair<std::string, std::string>>& pairs,
                std::string& error) {
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (item.empty()) continue;
        const std::size_t eq = item.find('=');
        std::string name, value;
        if (!Decode(item.substr(0, eq), name, error)) return false;
        if (eq != std::string_view::npos && !Decode(item.substr(eq + 1), value, error))
            return false;
        pairs.emplace_back(std::move(name), std::move(value));
    }
    return true;
}

Checked CheckQuery(Page page, std::string_view query) {
    Checked checked;
    checked.request.page = page;
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!SplitQuery(query, pairs, checked.error)) return checked;
    Values values;
    std::vector<std::string_view> seen;
    for (const auto& [name, value] : pairs) {
        if (!Takes(page, name)) {
            checked.error = "unknown parameter '" + name + "'";
            return checked;
        }
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
            checked.error = "parameter '" + name + "' given more than once";
            return checked;
        }
        seen.push_back(name);
        *values.Field(name) = value;
    }
    Request& r = checked.request;
    if (CheckKind(values, r, checked.error) && CheckClass(values, r, checked.error) &&
        CheckNumbers(values, r, checked.error))
        CheckFormat(values, r, checked.error);
    return checked;
}

std::string CanonicalQuery(const Request& request, std::uint32_t seed, bool with_index) {
    std::string q = "kind=";
    q += KindName(request.kind);
    if (!request.class_title.empty()) {
        q += "&class=";
        AppendEncoded(q, request.class_title);
    }
    if (with_index && request.index) {
        fmt::format_to(std::back_inserter(q), "&index={}", *request.index);
    } else {
        fmt::format_to(std::back_inserter(q), "&n={}", request.count);
    }
    fmt::format_to(std::back_inserter(q), "&seed={}", seed);
    if (request.download != nullptr) {
        q += "&format=";
        q += request.download->name;
    }
    return q;
}

std::string RequestPath(const Request& request) {
    return std::string(request.page == Page::roll ? "/roll?" : "/stats?") +
           CanonicalQuery(request, request.seed.value_or(0), true);
}

std::vector<std::string> ChildArguments(const Request& request, const ChildSetup& setup) {
    std::vector<std::string> args{setup.program, std::string(KindName(request.kind))};
    if (!request.class_title.empty()) {
        args.emplace_back("--class");
        args.emplace_back(request.class_title);
    }
    args.emplace_back("--seed");
    args.push_back(std::to_string(request.seed.value_or(0)));
    if (request.index) {
        args.emplace_back("--index");
        args.push_back(std::to_string(*request.index));
    } else {
        args.emplace_back("-n");
        args.push_back(std::to_string(request.count));
    }
    if (request.page == Page::stats) args.emplace_back("--stats");
    args.emplace_back("--format");
    args.emplace_back(request.download == nullptr ? "html" : request.download->name);
    if (!setup.plugin.empty()) {
        args.emplace_back("--plugin");
        args.push_back(setup.plugin);
    }
    if (!setup.rules.empty()) {
        // The server showed the rules file's notices once, at start-up: a roll leaves them
        // out, so that what it says on a failure is its error alone.
        args.emplace_back("--rules");
        args.push_back(setup.rules);
        args.emplace_back("--quiet");
    }
    return args;
}

std::string DownloadName(const Request& request) {
    std::string name = fmt::format("{}-seed-{}", KindName(request.kind), request.seed.value_or(0));
    if (request.index) fmt::format_to(std::back_inserter(name), "-{}", *request.index);
    if (request.download != nullptr)
        fmt::format_to(std::back_inserter(name), ".{}", request.download->extension);
    return name;
}

const char* ContentType(const Request& request) {
    return (request.download == nullptr ? FindFormat("html") : request.download)->media_type;
}

}  // namespace host::serve
