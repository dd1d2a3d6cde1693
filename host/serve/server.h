// `varns-roll serve`: the HTTP server on the loopback addresses. It answers on the I/O threads
// and rolls each request in a child varns-roll on a worker thread (at most `jobs` at once, at
// most `queue` waiting); it runs until SIGINT or SIGTERM and leaves no child behind.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/catalog/statuses.h"  // RunResult
#include "host/serve/query.h"

namespace host::serve {

constexpr std::uint16_t kDefaultPort = 8765;

struct Options {
    std::uint16_t port = kDefaultPort;               // 0: a free one
    std::size_t jobs = 1;                            // children at once
    std::size_t queue = 64;                          // requests waiting for a child; past it 503
    std::chrono::milliseconds timeout{10000};        // per request, from its arrival; then 504
    std::size_t max_header = 8192;                   // request line and headers; past it 431 or 414
    std::size_t max_output = std::size_t{64} << 20;  // a child's output; past it 500
    ChildSetup setup;                                // what every child gets
};

// Serves until an ending signal; prints the URL on standard output once it listens. Returns done
// after a clean stop, failed when it cannot start or listen (with a message on stderr).
RunResult Serve(const Options& options);

}  // namespace host::serve
