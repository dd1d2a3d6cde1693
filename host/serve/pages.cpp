#include "host/serve/pages.h"

#include <fmt/format.h>

#include "host/catalog/classes.h"
#include "host/formats/html.h"

namespace host::serve {
namespace {

constexpr std::string_view kStyle = R"css(
html { color: #000; background: #fff; }
body { font: 15px/1.4 "DejaVu Sans", "Liberation Sans", Arial, Helvetica, sans-serif;
       margin: 24px auto; padding: 0 12px; max-width: 40em; }
h1 { font-size: 1.3em; }
h2 { font-size: 1.05em; margin-top: 1.6em; }
form { display: grid; grid-template-columns: max-content minmax(0, 1fr); gap: 8px 12px;
       align-items: center; }
label { font-weight: bold; }
input, select, button { font: inherit; }
button { grid-column: 2; justify-self: start; padding: 3px 18px; }
.message { border: 1.5px solid #000; border-radius: 6px; padding: 8px 12px;
           overflow-wrap: anywhere; }
)css";

// Added to a child's page: the bar above the cards or the summary, never printed; the seed
// lines' links print as the plain text they were.
constexpr std::string_view kBarStyle = R"css(
nav.serve { display: flex; flex-wrap: wrap; gap: 4px 16px; margin: 0 0 12px; font-size: .9em; }
@media print { nav.serve { display: none; } .card .seed a { color: inherit; text-decoration: none; } }
)css";

std::string Head(std::string_view title) {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n<title>";
    out += HtmlEscape(title);
    out += "</title>\n<style>";
    out += kStyle;
    out += "</style>\n</head>\n<body>\n<h1>";
    out += HtmlEscape(title);
    out += "</h1>\n";
    return out;
}

constexpr std::string_view kTail = "</body>\n</html>\n";

// The default kind first and chosen, then the others from the catalog's last kind back.
std::string KindSelect(std::string_view id) {
    std::string out = fmt::format(
        "<label for=\"{0}\">Kind</label><select id=\"{0}\" name=\"kind\">"
        "<option value=\"{1}\" selected=\"selected\">{1}</option>",
        id, KindName(kDefaultKind));
    for (auto row = kKindRows.rbegin(); row != kKindRows.rend(); ++row) {
        if (row->kind != kDefaultKind)
            fmt::format_to(std::back_inserter(out), "<option value=\"{0}\">{0}</option>",
                           row->name);
    }
    return out + "</select>\n";
}

std::string ClassSelect() {
    std::string out =
        "<label for=\"class\">Monster class</label><select id=\"class\" name=\"class\">"
        "<option value=\"\" selected=\"selected\">any</option>";
    for (std::string_view title : MonsterClassTitles())
        out += "<option>" + HtmlEscape(title) + "</option>";
    return out + "</select>\n";
}

// Each card's seed line as a link to that one character.
void LinkSeedLines(std::string& page, const Request& request) {
    LinkHtmlSeedLines(page, request.seed.value_or(0), [&request](const CharacterId& id) {
        Request one = request;
        one.index = id.index;
        one.download = nullptr;
        return RequestPath(one);
    });
}

std::string Bar(const Request& request, std::uint32_t new_seed) {
    const std::string page = request.page == Page::roll ? "/roll?" : "/stats?";
    Request again = request;
    again.index.reset();
    again.download = nullptr;
    std::string out = "<nav class=\"serve\"><a href=\"/\">New roll</a>";
    out += "<a href=\"" + HtmlEscape(page + CanonicalQuery(again, new_seed, false)) +
           "\">Roll again</a>";
    if (request.page == Page::roll) {
        for (const FormatEntry* format : Downloads()) {
            Request download = request;
            download.download = format;
            out += "<a href=\"" + HtmlEscape(RequestPath(download)) + "\">" + format->download +
                   "</a>";
        }
    }
    return out + "</nav>\n";
}

}  // namespace

std::string FormPage() {
    std::string out = Head("Roll characters");
    out += "<form method=\"get\" action=\"/roll\">\n";
    out += KindSelect("kind");
    out += ClassSelect();
    out +=
        "<label for=\"n\">Count</label>"
        "<input id=\"n\" name=\"n\" type=\"number\" min=\"1\" max=\"100\" value=\"1\" "
        "required=\"required\"/>\n"
        "<label for=\"seed\">Seed</label>"
        "<input id=\"seed\" name=\"seed\" inputmode=\"numeric\" "
        "placeholder=\"empty for a new one\"/>\n"
        "<button id=\"roll\" type=\"submit\">Roll</button>\n</form>\n";
    out += "<h2>Summary</h2>\n<form method=\"get\" action=\"/stats\">\n";
    out += KindSelect("stats-kind");
    out += fmt::format(
        "<label for=\"stats-n\">Count</label>"
        "<input id=\"stats-n\" name=\"n\" type=\"number\" min=\"1\" max=\"{0}\" value=\"{1}\" "
        "required=\"required\"/>\n"
        "<label for=\"stats-seed\">Seed</label>"
        "<input id=\"stats-seed\" name=\"seed\" inputmode=\"numeric\" "
        "placeholder=\"empty for a new one\"/>\n"
        "<button id=\"summary\" type=\"submit\">Summary</button>\n</form>\n",
        kMaxStats, kDefaultStats);
    out += kTail;
    return out;
}

std::string ErrorPage(int status, std::string_view reason, std::string_view message) {
    std::string out = Head(std::to_string(status) + ' ' + std::string(reason));
    out += "<p class=\"message\" id=\"message\">" + HtmlEscape(message) + "</p>\n";
    out += "<p><a href=\"/\">Back to the form</a></p>\n";
    out += kTail;
    return out;
}

std::string DecoratePage(std::string page, const Request& request, std::uint32_t new_seed) {
    // The page's head and heading come before any text of a character, so the first match of
    // each is the format's own markup.
    const std::size_t head_end = page.find("</head>");
    if (head_end != std::string::npos)
        page.insert(head_end, fmt::format("<style>{}</style>\n", kBarStyle));
    const std::size_t heading_end = page.find("</h1>\n");
    if (heading_end != std::string::npos) page.insert(heading_end + 6, Bar(request, new_seed));
    if (request.page == Page::roll) LinkSeedLines(page, request);
    return page;
}

}  // namespace host::serve
