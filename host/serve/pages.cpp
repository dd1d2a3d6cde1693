/*
 * Builds the server's HTML: the form page, a table's results, error pages, and the chrome that a
 * rolled page gets from the html format. A checked query becomes a FormFill, from which AppendForm
 * writes a form with any error beside its field. Pages made here take their rules from the served
 * ones, set through SetServedRules, while PageChrome takes them from the run. PageChrome collects
 * state as the format writes: Top comes first, then SeedHref and CardEnd for the cards, then
 * Bottom.
 */
#include "host/serve/pages.h"

#include <fmt/format.h>

#include <algorithm>

#include "host/catalog/cards.h"
#include "host/catalog/classes.h"
#include "host/formats/write.h"
#include "host/rules/rules.h"
#include "host/run/table.h"
#include "host/view/text.h"

namespace host::serve {
namespace {

// Every text of these pages that a query, a rules file's name or a message may carry, in the
// readable form (valid UTF-8, no control, noncharacter or bidirectional control) and escaped.
void AppendShown(std::string& out, std::string_view text) {
    AppendHtml(out, MakeText(text, TextForm::readable));
}

// The server's own pages and what a run's page adds to the format's. Plain CSS without '<' or
// '&', so that a page stays well-formed XML. On a screen they follow the system's dark mode; in
// print only the cards or the summary show, black on white.
constexpr std::string_view kFormStyle = R"css(
form.serve { display: grid; grid-template-columns: max-content minmax(0, 1fr); gap: 8px 12px;
             align-items: center; margin: 0 0 10px; max-width: 36em; }
form.serve label { font-weight: bold; }
form.serve input, form.serve select, form.serve button { font: inherit; min-height: 2.2em;
                                                         max-width: 100%; }
form.serve button { grid-column: 2; justify-self: start; padding: 3px 18px; }
form.serve .message { grid-column: 2; margin: -4px 0 0; }
.message { border: 1.5px solid #000; border-radius: 6px; padding: 6px 10px;
           overflow-wrap: anywhere; }
p.rules { font-size: .85em; margin: 0 0 10px; overflow-wrap: anywhere; }
nav.serve { display: flex; flex-wrap: wrap; gap: 4px 16px; margin: 0 0 12px; }
nav.serve a, .controls a { display: inline-block; padding: 6px 2px; }
.controls { display: flex; flex-wrap: wrap; gap: 4px 16px; margin: 6px 0 0;
            border-top: 1px solid #888; padding-top: 2px; }
.controls .state { display: inline-block; padding: 6px 2px; font-weight: bold; }
p.pick code { overflow-wrap: anywhere; }
a:focus-visible, button:focus-visible, input:focus-visible, select:focus-visible {
  outline: 3px solid #000; outline-offset: 2px; }
@media screen and (prefers-color-scheme: dark) {
  html { color: #e6e6e6; background: #161616; color-scheme: dark; }
  .card, .card header, .message { border-color: #d0d0d0; }
  a { color: #8cb4ff; }
  a:visited { color: #c9a0ff; }
  a:focus-visible, button:focus-visible, input:focus-visible, select:focus-visible {
    outline-color: #fff; }
  svg text { fill: #e6e6e6; }
  svg [stroke="#000"] { stroke: #e6e6e6; }
  svg [fill="#fff"] { fill: #161616; }
}
@media print {
  form.serve, nav.serve, p.rules, .controls, p.pick, h2.serve { display: none; }
  .card .seed a { color: inherit; text-decoration: none; }
}
)css";

// The page of the server's own: the format's head and heading with the form's style.
class OwnPage final : public HtmlChrome {
public:
    void Style(std::string& out) const override { out += kFormStyle; }
    void Top(const RunInfo&, std::string&) const override {}
    std::string SeedHref(const CharacterView&) const override { return {}; }
    void CardEnd(const CharacterView&, std::string&) const override {}
    void Bottom(const RunInfo&, std::string&) const override {}
};

// AppendHtmlHead reaches the style through the run's chrome pointer. One static OwnPage is enough
// for all calls, as it holds no state.
void OwnHead(std::string& out, std::string_view title) {
    static const OwnPage own;
    RunInfo run;
    run.html_chrome = &own;
    AppendHtmlHead(out, title, "serve", &run);
}

// Starts out as the built-in rules at first use, so pages can be made before SetServedRules is
// called.
RulesInUse& Served() {
    static RulesInUse rules = RulesFromShown("");
    return rules;
}

void AppendRules(std::string& out, const RulesInUse& rules) {
    out += "<p class=\"rules\" id=\"rules\">Rules: ";
    AppendShown(out, rules.name);
    out += ", digest <code>";
    AppendShown(out, rules.digest);
    out += "</code></p>\n";
}

// The kind choice: the three kinds, then each monster class as a monster choice of its own, so
// that a class goes with the monster alone.
void AppendKindSelect(std::string& out, std::string_view id, std::string_view chosen,
                      bool invalid) {
    // The id is written twice, for the label and for the select. When the field is invalid,
    // aria-describedby names the id that AppendError gives its message.
    out += fmt::format("<label for=\"{0}\">Kind</label><select id=\"{0}\" name=\"kind\"{1}>", id,
                       invalid ? " aria-invalid=\"true\" aria-describedby=\"message\"" : "");
    auto option = [&](std::string_view value, const std::string& text) {
        out += "<option value=\"";
        AppendShown(out, value);
        // Both branches also close the value attribute opened above, so a change to one must keep
        // the quote in the other.
        out += value == chosen ? "\" selected=\"selected\">" : "\">";
        AppendShown(out, text);
        out += "</option>";
    };
    // The default kind first, then the others from the catalog's last kind back.
    auto kind = [&](const KindRow& row) {
        option(row.name, std::string(row.name) + (row.kind == Kind::monster ? ", any class" : ""));
    };
    // The row is found by the enum's value, so kKindRows has to list the kinds in the order of the
    // enum.
    kind(kKindRows[static_cast<std::size_t>(kDefaultKind)]);
    for (auto row = kKindRows.rbegin(); row != kKindRows.rend(); ++row) {
        if (row->kind != kDefaultKind) kind(*row);
    }
    out += "<optgroup label=\"monster of one class\">";
    // A class the served rules give a title of its own shows it, the built-in one beside.
    const auto& own = ServedRules().own_class_titles;
    for (std::string_view title : MonsterClassTitles()) {
        const auto renamed = std::find_if(own.begin(), own.end(),
                                          [&](const auto& pair) { return pair.first == title; });
        // The value stays the built-in title whatever is shown: a class A that the rules call B
        // reads "B (A)" and is submitted as A.
        option(title, renamed == own.end() ? std::string(title)
                                           : renamed->second + " (" + std::string(title) + ")");
    }
    out += "</optgroup></select>\n";
}

// The id is fixed and must be unique in a page, so a page can show one error at most. FormPage
// keeps to this by giving the error to a single form.
void AppendError(std::string& out, std::string_view error) {
    out += "<p class=\"message\" id=\"message\" role=\"alert\">";
    AppendShown(out, error);
    out += "</p>\n";
}

// What a form shows: the values it is filled with and the error beside its field.
struct FormFill {
    std::string chosen{KindName(kDefaultKind)};  // the kind select's value
    std::string n, seed, keep, rules, table;
    std::string card{CardSizeOf(kDefaultCardSize).name}, paper;  // paper: "" for the default
    // How many characters are kept already. They lower the limit for new ones and change that
    // field's label.
    long long kept = 0;
    // Views into the Checked that the fill was made from, which therefore has to outlive it.
    std::string_view error, field;
};

// Mixes two sources: the values as typed, so that a rejected query comes back for correction, and
// the checked request, for what the query left out or what reads better in its normal form.
FormFill FillFrom(const Checked& checked) {
    FormFill fill;
    const Request& r = checked.request;
    const Values& v = checked.values;
    // The class goes first, because the select lists each class as a choice of its own beside the
    // plain kinds.
    if (!r.class_title.empty()) {
        fill.chosen = r.class_title;
    } else if (!v.kind.empty()) {
        fill.chosen = v.kind;
    }
    // A query without n that passed shows the count it was given by default. With an error the
    // typed text stands, even when empty: n=abc comes back as abc.
    fill.n = v.n.empty() && checked.error.empty() ? std::to_string(r.count) : v.n;
    fill.seed = v.seed;
    // The picks are written anew from the parsed list when the query passed. After an error that
    // list may be incomplete, so the typed text is kept.
    fill.keep = checked.error.empty() ? PicksText(r.keep) : v.keep;
    fill.kept = static_cast<long long>(r.keep.size());
    fill.rules = v.rules;
    fill.table = v.table_name;
    // An absent card leaves the default size selected, set where the field is declared.
    if (!v.card.empty()) fill.card = v.card;
    if (!v.paper.empty()) fill.paper = v.paper;
    fill.error = checked.error;
    fill.field = checked.field;
    return fill;
}

void AppendHidden(std::string& out, std::string_view name, std::string_view value) {
    // An empty value writes no field, so the submitted address does not carry an empty parameter.
    if (value.empty()) return;
    out += fmt::format("<input type=\"hidden\" name=\"{}\" value=\"", name);
    AppendShown(out, value);
    out += "\"/>\n";
}

// The id has the route's prefix and the name does not: several forms share a page and ids must
// differ, but every route reads the same parameter names. With the prefix "x-", the field n has
// the id x-n. `value` is escaped, while `label` and `extra` go in as they are, so they must be
// markup written in this code.
void AppendInput(std::string& out, const Route& route, std::string_view name,
                 std::string_view label, std::string_view value, std::string_view extra,
                 bool invalid) {
    out += fmt::format("<label for=\"{0}{1}\">{2}</label><input id=\"{0}{1}\" name=\"{1}\" {3}",
                       route.field_prefix, name, label, extra);
    if (invalid) out += " aria-invalid=\"true\" aria-describedby=\"message\"";
    out += " value=\"";
    AppendShown(out, value);
    out += "\"/>\n";
}

// What a choice of a card size or a paper shows.
std::string_view ChoiceText(const CardSizeRow& row) {
    // This overload and the next give AppendChoice the text for either row type, so the template
    // needs no case for them.
    return row.about;
}
std::string_view ChoiceText(const PaperRow& row) {
    return row.css;
}

// A choice of the names of a catalog table (kCardSizes, kPapers), `chosen` selected; with
// `default_text`, a first choice of none ("") that says what none means.
template <typename Rows>
void AppendChoice(std::string& out, const Route& route, std::string_view name,
                  std::string_view label, const Rows& rows, std::string_view chosen, bool invalid,
                  std::string_view default_text = {}) {
    out += fmt::format("<label for=\"{0}{1}\">{2}</label><select id=\"{0}{1}\" name=\"{1}\"{3}>",
                       route.field_prefix, name, label,
                       invalid ? " aria-invalid=\"true\" aria-describedby=\"message\"" : "");
    // The empty choice is selected when `chosen` is empty. If `chosen` matches no row at all, no
    // option is marked and the browser shows the first one.
    if (!default_text.empty()) {
        out += fmt::format("<option value=\"\"{}>{}</option>",
                           chosen.empty() ? " selected=\"selected\"" : "", default_text);
    }
    for (const auto& row : rows) {
        out += fmt::format("<option value=\"{}\"{}>{}</option>", row.name,
                           row.name == chosen ? " selected=\"selected\"" : "", ChoiceText(row));
    }
    out += "</select>\n";
}

bool RouteTakes(const Route& route, std::string_view name) {
    return std::find(route.takes.begin(), route.takes.end(), name) != route.takes.end();
}

// The table choice: the served rules' detail tables, then Common's.
void AppendTableSelect(std::string& out, const Route& route, std::string_view chosen,
                       bool invalid) {
    // The parameter itself is called "name", which is also the field that a table error is
    // reported under.
    out += fmt::format(
        "<label for=\"{0}name\">Table</label><select id=\"{0}name\" "
        "name=\"name\"{1}>",
        route.field_prefix, invalid ? " aria-invalid=\"true\" aria-describedby=\"message\"" : "");
    for (std::string_view name : ServedTableNames()) {
        // The options have no value attribute, so the browser submits the text shown.
        out += "<option";
        if (name == chosen) out += " selected=\"selected\"";
        out += '>';
        AppendShown(out, name);
        out += "</option>";
    }
    out += "</select>\n";
}

// The form of a rolling `route`, filled with `fill`; its error beside its field.
void AppendForm(std::string& out, const Route& route, const FormFill& fill,
                const RulesInUse& rules) {
    out += fmt::format("<form class=\"serve\" method=\"get\" action=\"{}\" id=\"{}-form\">\n",
                       route.path, route.button_id);
    // Called straight after each field, which puts the message directly under the field it is
    // about. It writes nothing for the other fields.
    auto error_at = [&](std::string_view field) {
        if (!fill.error.empty() && fill.field == field) AppendError(out, fill.error);
    };
    if (route.table) {
        AppendTableSelect(out, route, fill.table, !fill.error.empty() && fill.field == "name");
        error_at("name");
    } else {
        AppendKindSelect(out, fmt::format("{}kind", route.field_prefix), fill.chosen,
                         !fill.error.empty() && fill.field == "kind");
        error_at("kind");
    }
    // A set may consist of kept characters alone, so zero new ones are allowed once something is
    // kept. With a max_count of 100 and 4 kept, the range is 0 to 96. With nothing kept it is 1 to
    // 100. The std::max below keeps the upper bound from falling under the lower one.
    const long long low = fill.kept > 0 ? 0 : 1;
    // Text fields, not number ones: a value that is not a number stays as typed, with its
    // message beside it.
    const std::string bounds = fmt::format(
        "inputmode=\"numeric\" pattern=\"[0-9]+\" required=\"required\" "
        "title=\"a whole number from {} to {}\"",
        low, std::max(low, route.max_count - fill.kept));
    AppendInput(out, route, "n", fill.kept > 0 ? "New ones" : "Count", fill.n, bounds,
                !fill.error.empty() && fill.field == "n");
    error_at("n");
    AppendInput(out, route, "seed", "Seed", fill.seed,
                "inputmode=\"numeric\" pattern=\"[0-9]*\" placeholder=\"empty for a new one\"",
                !fill.error.empty() && fill.field == "seed");
    error_at("seed");
    // The two choices go together: a route that takes a card also gets the paper, and an error on
    // the card marks both, with one message after them.
    if (RouteTakes(route, "card")) {
        const bool invalid = !fill.error.empty() && fill.field == "card";
        AppendChoice(out, route, "card", "Cards", kCardSizes, fill.card, invalid);
        AppendChoice(out, route, "paper", "Paper", kPapers, fill.paper, invalid,
                     "A4 for cards of a size, else the printer's");
        error_at("card");
    }
    // Carries the kept characters through a submit, as the form has no visible field for them.
    AppendHidden(out, "keep", fill.keep);
    // A digest that the query named is sent again as it was. Otherwise the form names the rules
    // this page was made with.
    AppendHidden(out, "rules", fill.rules.empty() ? rules.digest : fill.rules);
    out += fmt::format("<button id=\"{}\" type=\"submit\">{}</button>\n</form>\n", route.button_id,
                       route.button);
}

// The error of the query as a whole (no field), above the forms.
void AppendQueryError(std::string& out, const FormFill& fill) {
    // An error with a field is left to AppendForm, so that it is not shown twice.
    if (!fill.error.empty() && fill.field.empty()) AppendError(out, fill.error);
}

}  // namespace

// Splits at the last space, because a file's name may contain spaces itself: "my rules.toml ab12"
// gives the name "my rules.toml" and the digest "ab12". Text that is empty or has no space stands
// for the built-in rules.
RulesInUse RulesFromShown(std::string_view shown) {
    const std::size_t space = shown.rfind(' ');
    if (shown.empty() || space == std::string_view::npos)
        return {"the built-in rules", BuiltInDigest()};
    return {std::string(shown.substr(0, space)), std::string(shown.substr(space + 1))};
}

const std::string& BuiltInDigest() {
    // The built-in rules are printed and loaded again like a rules file, so that their digest is
    // made the same way as a file's. This is done once, at the first call.
    static const std::string digest =
        rules::LoadRules(rules::PrintBuiltInRules(), "built-in").rules.digest;
    return digest;
}

// The merge puts the rules' own detail tables together with the built-in ones, and Common's names
// follow. The names are copied into strings, so the list does not depend on the life of `own`.
std::vector<std::string> TableNamesWith(std::span<const DetailTableSpec> own) {
    std::vector<std::string> names;
    for (const DetailTableSpec& table : MergeDetailSpecs(BuiltInDetailSpecs(), own))
        names.emplace_back(table.name);
    for (std::string_view name : CommonTableNames())
        names.emplace_back(name);
    return names;
}

// An empty list in the served rules means the built-in names. The span may point into the served
// rules, so it must not be kept across a call of SetServedRules.
std::span<const std::string> ServedTableNames() {
    static const std::vector<std::string> built_in = TableNamesWith({});
    const std::vector<std::string>& own = ServedRules().table_names;
    return own.empty() ? built_in : own;
}

// Replaces the shared value without a lock, so it has to be done before another thread makes pages
// from it.
void SetServedRules(RulesInUse rules) {
    Served() = std::move(rules);
}

const RulesInUse& ServedRules() {
    return Served();
}

// Writes a form for each route that rolls, but fills just the one the query was for. The others
// get their own default count. checked.request.route must be set, with or without an error.
std::string FormPage(const Checked& checked) {
    std::string out;
    OwnHead(out, checked.error.empty() ? "Roll characters" : "400 Bad Request");
    const FormFill fill = FillFrom(checked);
    AppendQueryError(out, fill);
    // A query on a route that does not roll has no form of its own, so its values go into the
    // set's form.
    const Route* filled = checked.request.route->rolls() ? checked.request.route : &SetRoute();
    bool first = true;
    for (const Route& route : Routes()) {
        if (!route.rolls()) continue;
        // The first form stands right under the page's heading. Each later one gets a heading of
        // its own.
        if (!first) out += fmt::format("<h2 class=\"serve\">{}</h2>\n", route.form_title);
        first = false;
        FormFill empty;
        empty.n = std::to_string(route.default_count);
        AppendForm(out, route, &route == filled ? fill : empty, ServedRules());
    }
    AppendRules(out, ServedRules());
    AppendHtmlTail(out);
    return out;
}

// The form is filled from the request directly, without FillFrom, as the request has been accepted
// and there is no error to show.
std::string TablePage(const Request& request, std::string_view results) {
    std::string out;
    OwnHead(out, "Table " + request.table);
    FormFill fill;
    fill.table = request.table;
    fill.n = std::to_string(request.count);
    if (request.seed) fill.seed = std::to_string(*request.seed);
    fill.rules = ServedRules().digest;
    AppendForm(out, *request.route, fill, ServedRules());
    AppendRules(out, ServedRules());
    out += "<nav class=\"serve\" aria-label=\"This page\"><a href=\"/\">New roll</a>";
    auto link = [&](const Request& to, std::string_view text) {
        out += "<a href=\"";
        AppendShown(out, RequestPath(to));
        out += "\">";
        AppendShown(out, text);
        out += "</a>";
    };
    Request again = request;
    // Without the seed, the link asks for a new roll. The downloads below put the seed back, so
    // that the file holds the results shown on this page.
    again.seed.reset();
    again.rules = ServedRules().digest;
    link(again, "Roll again");
    for (const FormatEntry* download : Downloads()) {
        Request d = again;
        d.seed = request.seed;
        d.download = download;
        link(d, download->download);
    }
    // Each line readable and escaped, the line ends kept.
    out += "</nav>\n<pre class=\"table\" id=\"results\">";
    // Split by hand because the readable form would not keep the line ends. For "ab\nc", `end` is
    // 2 and three characters are removed; then "c" is written and nothing is left. A last line
    // without a line end gets one, and an empty line stays.
    while (!results.empty()) {
        const std::size_t end = std::min(results.find('\n'), results.size());
        AppendShown(out, results.substr(0, end));
        out += '\n';
        results.remove_prefix(std::min(end + 1, results.size()));
    }
    out += "</pre>\n";
    AppendHtmlTail(out);
    return out;
}

// The message goes through AppendShown, so callers pass plain text, which may hold paths or parts
// of a query.
std::string ErrorPage(int status, std::string_view reason, std::string_view message) {
    std::string out;
    OwnHead(out, std::to_string(status) + ' ' + std::string(reason));
    out += "<p class=\"message\" id=\"message\">";
    AppendShown(out, message);
    out += "</p>\n<p><a href=\"/\">Back to the form</a></p>\n";
    AppendRules(out, ServedRules());
    AppendHtmlTail(out);
    return out;
}

namespace {

// The chrome of a rolling page: its own form filled, the rules, the links, the cards' links and
// controls, and the set as a command line.
class PageChrome final : public HtmlChrome {
public:
    // Takes the request over whole, as the fills and links made later refer to it while the page
    // is written.
    explicit PageChrome(Checked checked) : checked_(std::move(checked)) {}

    void Style(std::string& out) const override { out += kFormStyle; }

    // Has to run before the cards: it sets rules_, which Base() puts into every link and Bottom
    // names.
    void Top(const RunInfo& run, std::string& out) const override {
        rules_ = RulesFromShown(run.rules);
        const Request& r = checked_.request;
        FormFill fill = FillFrom(checked_);
        fill.rules = rules_.digest;
        AppendForm(out, *r.route, fill, rules_);
        AppendRules(out, rules_);
        out += "<nav class=\"serve\" aria-label=\"This page\"><a href=\"/\">New roll</a>";
        Request again = Base();
        again.route = r.route;
        // A page for one index shows a single character, and Base() has dropped the index, so the
        // next roll asks for one.
        if (r.index) again.count = 1;
        AppendLink(out, again, std::nullopt, r.keep.empty() ? "Roll again" : "Reroll the others");
        if (r.route->downloads) {
            for (const FormatEntry* download : Downloads()) {
                Request d = again;
                d.download = download;
                // A download repeats this very page, so it gets back the index and the seed that
                // "Roll again" goes without.
                d.index = r.index;
                AppendLink(out, d, r.seed, download->download);
            }
        }
        out += "</nav>\n";
    }

    // Also records the card in picks_, which Bottom prints, so the format must call it once for
    // each card and in the cards' order. A kept card links to a set of itself alone with no new
    // ones, since its pick also holds the two numbers from InputsOf. Another card is named by its
    // kind, seed and index.
    std::string SeedHref(const CharacterView& view) const override {
        const Pick pick = PickOf(view);
        picks_.push_back(pick);
        if (Kept(pick)) {
            Request one = Base();
            one.keep = {pick};
            one.count = 0;
            return RequestPath(one);
        }
        Request one = Base();
        one.keep.clear();
        one.kind = pick.kind;
        one.index = pick.index;
        return RequestPath(one, pick.seed);
    }

    // The links keep the size of the set. With 2 kept and 3 new, "Keep" on a new card leads to 3
    // kept and 2 new, and "Reroll" on a kept one to 1 kept and 4 new. "Reroll" on a new card
    // leaves both numbers alone and asks for new characters in place of all that are not kept.
    void CardEnd(const CharacterView& view, std::string& out) const override {
        const Pick pick = PickOf(view);
        const Request& r = checked_.request;
        // Keep leads to this card's place on the next page, which the controls' id marks.
        std::string anchor = "card-" + PickText(pick);
        // A colon would need escaping in a CSS selector. The id and the link's fragment both use
        // the changed text, so they still match.
        std::replace(anchor.begin(), anchor.end(), ':', '_');
        out += "<p class=\"controls\" id=\"" + anchor + "\">";
        Request next = Base();
        next.keep = r.keep;
        next.count = r.index ? 1 : r.count;
        if (Kept(pick)) {
            out += "<span class=\"state\">Kept</span>";
            // Kept() has just found the pick, so find cannot return the end here, which erase must
            // not be given.
            next.keep.erase(std::find(next.keep.begin(), next.keep.end(), pick));
            ++next.count;
            AppendLink(out, next, std::nullopt, "Reroll");
        } else {
            Request keep = next;
            keep.keep.push_back(pick);
            keep.count = std::max<long long>(0, keep.count - 1);
            // Passes the page's seed on, unlike the two "Reroll" links, which pass none.
            AppendLink(out, keep, r.seed, "Keep", "#" + anchor);
            AppendLink(out, next, std::nullopt, "Reroll");
        }
        out += "</p>\n";
    }

    void Bottom(const RunInfo& run, std::string& out) const override {
        // picks_ is filled by SeedHref, so a page without cards gets no command line.
        if (picks_.empty()) return;
        out += "<p class=\"pick\">This set at the command line: <code>varns-roll pick ";
        AppendShown(out, PicksText(picks_));
        // Rules are named just when the run had some: the built-in ones need no option.
        if (!run.rules.empty()) {
            out += " --rules ";
            AppendShown(out, rules_.name);
        }
        out += "</code></p>\n";
    }

private:
    static Pick PickOf(const CharacterView& view) {
        const BonusInputs inputs = InputsOf(view);
        return {view.kind(), view.id().seed, view.id().index, inputs.a, inputs.b};
    }

    // Compares whole picks, so the same seed and index with other bonus inputs is another
    // character.
    bool Kept(const Pick& pick) const {
        const std::vector<Pick>& keep = checked_.request.keep;
        return std::find(keep.begin(), keep.end(), pick) != keep.end();
    }

    // The page's request as the base of its links: no index, no download, this rules digest.
    Request Base() const {
        // The route becomes the set's whatever page this is, because the links may carry kept
        // characters. Top sets the page's own route again for its links.
        Request base = checked_.request;
        base.route = &SetRoute();
        base.index.reset();
        base.download = nullptr;
        base.rules = rules_.digest;
        return base;
    }

    // A link to the page of `request` (on its route) with `seed`.
    static void AppendLink(std::string& out, const Request& request,
                           std::optional<std::uint32_t> seed, std::string_view text,
                           std::string_view fragment = {}) {
        out += "<a href=\"";
        // Escaped as a whole, since an '&' between parameters has to be written as a reference
        // inside an attribute.
        AppendShown(out, RequestPath(request, seed) + std::string(fragment));
        out += "\">";
        AppendShown(out, text);
        out += "</a>";
    }

    Checked checked_;
    // Filled as the format writes: the rules of the run, the cards in order.
    mutable RulesInUse rules_;
    // Grows with each card and is not cleared, so one PageChrome serves one page.
    mutable std::vector<Pick> picks_;
};

}  // namespace

// Reads the address as the server would: the path must name a route that rolls and the query must
// pass CheckQuery. Otherwise the result is null and `error` says why.
std::unique_ptr<HtmlChrome> MakePageChrome(std::string_view address, std::string& error) {
    const auto [path, query] = SplitTarget(address);
    const Route* route = FindRoute(path);
    if (route == nullptr || !route->rolls()) {
        error = fmt::format("--serve-page '{}' names no page that rolls", UserText(address));
        return nullptr;
    }
    Checked checked = CheckQuery(*route, query);
    if (!checked.error.empty()) {
        error = "--serve-page: " + checked.error;
        return nullptr;
    }
    return std::make_unique<PageChrome>(std::move(checked));
}

std::unique_ptr<HtmlChrome> MakePageChrome(const Request& request) {
    // The values that its address gives CheckQuery, which the form is filled from.
    Checked checked;
    // FillFrom reads the typed values as well as the request, so those are written back as text
    // here. The error stays empty, as the request has been checked.
    checked.request = request;
    Values& v = checked.values;
    v.kind = KindName(request.kind);
    v.class_name = request.class_title;
    // An index and a count exclude each other. With an index, n stays empty and the form shows the
    // request's count.
    if (request.index) {
        v.index = std::to_string(*request.index);
    } else {
        v.n = std::to_string(request.count);
    }
    if (request.seed) v.seed = std::to_string(*request.seed);
    v.keep = PicksText(request.keep);
    v.rules = request.rules;
    if (request.download != nullptr) v.format = request.download->name;
    // The default size is left out, as an address without it would have it. FormFill starts with
    // the same default.
    if (request.card != kDefaultCardSize) v.card = CardSizeOf(request.card).name;
    if (request.paper) v.paper = PaperOf(*request.paper).name;
    return std::make_unique<PageChrome>(std::move(checked));
}

}  // namespace host::serve
