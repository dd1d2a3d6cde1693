// What the server asks a worker to roll, as one message: the run's plan and, for a page, the
// page's request, from which the worker makes the page's chrome without reading the query again.
// The codec is the two processes' only protocol, so the decoder takes nothing it could not have
// been given: every name must be one of the catalog's, every flag 0 or 1, every number in its
// range, and no byte may be left over; what it accepts encodes back to the same bytes.
// Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/cli/cli.h"
#include "host/serve/query.h"

namespace host::serve {

struct RollRequest {
    RunPlan plan;
    std::optional<Request> page;  // the page that the html format writes around the cards
};

// The request's bytes (integers of fixed size, least significant byte first; a text as its
// size and its bytes).
std::string EncodeRollRequest(const RollRequest& request);

// The request that `bytes` hold; false when they are not one that EncodeRollRequest makes.
bool DecodeRollRequest(std::string_view bytes, RollRequest& request);

}  // namespace host::serve
