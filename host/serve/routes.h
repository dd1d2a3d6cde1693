// From a request's target to its answer, by the route table (host/serve/query.h): either an
// answer that the server has at once (the form, an error, a redirect to a drawn seed) or the
// run whose output becomes the answer. The server owns how the command
// runs; these functions own what is asked and what comes back. Pure; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/serve/pages.h"
#include "host/serve/query.h"
#include "host/serve/roll_request.h"

namespace host::serve {

struct Reply {
    int status = 200;
    std::string body;
    std::string content_type = "text/html; charset=utf-8";
    std::string location;     // for 303
    std::string disposition;  // for a download
    std::string policy;       // its Content-Security-Policy; empty: the server's own
};

struct Planned {
    bool run = false;
    Reply reply;       // !run: the answer
    RollRequest roll;  // run: what a worker rolls
    Request request;   // run: what the output answers
};

// What `path` with `query` asks of a server with `setup`; `new_seed` seeds a request that
// names none (the 303 to its address). An address made with other rules than ServedRules()
// is refused. kPagePath is the page file (host/serve/page_file.h), found from setup.program.
Planned PlanRequest(std::string_view path, std::string_view query, const ChildSetup& setup,
                    std::uint32_t new_seed);

// The answer from the output of a run that went well.
Reply RunReply(const Request& request, std::string output);

}  // namespace host::serve
