// libFuzzer target: the codec of serve's worker requests on any bytes. The decoder either refuses
// them or takes a request that encodes back to the very same bytes (so it takes nothing that the
// server could not have sent), whose names are the catalog's and whose page has an address; any
// breach aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/formats/formats.h"
#include "host/serve/roll_request.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "roll request codec broke a promise: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    host::serve::RollRequest request;
    if (!host::serve::DecodeRollRequest(bytes, request)) return 0;
    Require(host::serve::EncodeRollRequest(request) == bytes, "a request encodes to other bytes");
    Require(host::FindFormat(request.plan.format) != nullptr, "a plan of no format");
    if (request.page) {
        Require(request.page->route != nullptr && request.page->route->rolls(),
                "a page of no rolling route");
        Require(host::serve::RequestPath(*request.page).starts_with(request.page->route->path),
                "a page's address is not its route's");
    }
    return 0;
}
