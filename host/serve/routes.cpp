/*
 * Decides what a request's target gets and shapes the output of a run into a reply. PlanRequest
 * goes through its checks in order and returns at the first that settles the answer: the page
 * file, an unknown path, a bad query, a page written here, a missing seed. What is left becomes a
 * run, and its request is kept so that RunReply can later tell a download, a table and a page of
 * cards apart.
 */
#include "host/serve/routes.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <optional>

#include "host/view/nearest.h"

#include "host/serve/page_file.h"

namespace host::serve {
namespace {

Reply Immediate(int status, std::string body) {
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// A table the served rules have, or the command line's message for one they have not.
void CheckServedTable(Checked& checked) {
    const auto names = ServedTableNames();
    const std::string& table = checked.request.table;
    if (std::find(names.begin(), names.end(), table) != names.end()) return;
    // These views borrow from names, which must outlive them and the message built below.
    std::vector<std::string_view> words(names.begin(), names.end());
    const std::optional<std::string_view> nearest = NearestWord(table, words);
    checked.field = "name";
    checked.error =
        fmt::format("no table '{}'{}", table,
                    nearest ? fmt::format(": did you mean {}?", *nearest)
                            : fmt::format("; the tables are {}", fmt::join(words, ", ")));
}

}  // namespace

Planned PlanRequest(std::string_view path, std::string_view query, const ChildSetup& setup,
                    std::uint32_t new_seed) {
    Planned planned;
    if (path == kPagePath) {
        planned.reply = PageReply(setup.program);
        return planned;
    }
    const Route* route = FindRoute(path);
    if (route == nullptr) {
        planned.reply = Immediate(404, ErrorPage(404, "Not Found", "no such page"));
        return planned;
    }
    Checked checked = CheckQuery(*route, query);
    const RulesInUse& served = ServedRules();
    // Tested only while the query is good, so an earlier error is not overwritten. An address
    // without a digest passes.
    if (checked.error.empty() && !checked.request.rules.empty() &&
        checked.request.rules != served.digest) {
        // The error concerns the whole address, not one field of the form.
        checked.field.clear();
        checked.error = fmt::format(
            "this address was made with the rules of digest {}; this server rolls with {} "
            "(digest {}), so its characters would not be the same. Start the server with "
            "those rules, or drop rules from the address to roll with these.",
            checked.request.rules, served.name, served.digest);
    }
    if (checked.error.empty() && route->table) CheckServedTable(checked);
    if (!checked.error.empty()) {
        planned.reply = Immediate(400, FormPage(checked));
        return planned;
    }
    if (route->page != nullptr) {
        planned.reply = Immediate(200, route->page(checked));
        return planned;
    }
    Request& request = checked.request;
    if (!request.seed) {
        // The drawn seed goes into the address before anything is rolled: with 7 drawn, the
        // browser is sent to the same request with seed 7, and that second request runs. Reloading
        // it then asks for the same seed.
        request.seed = new_seed;
        planned.reply = Immediate(303, "");
        planned.reply.location = RequestPath(request);
        planned.reply.body =
            ErrorPage(303, "See Other", "This roll is at " + planned.reply.location);
        return planned;
    }
    planned.run = true;
    planned.roll.plan = RollPlan(request, setup);
    // The table's page is made here from the sheet's lines; a page of cards by the run.
    if (request.download == nullptr && !route->table) planned.roll.page = request;
    // Moved last, because the plan and the page above are both made from it.
    planned.request = std::move(request);
    return planned;
}

Reply RunReply(const Request& request, std::string output) {
    Reply reply;
    reply.content_type = ContentType(request);
    if (request.download != nullptr)
        reply.disposition = "attachment; filename=\"" + DownloadName(request) + "\"";
    // A table's download passes through as the run wrote it, as cards do.
    reply.body = request.route->table && request.download == nullptr ? TablePage(request, output)
                                                                     : std::move(output);
    return reply;
}

}  // namespace host::serve
