-- A wrk script for varns-roll serve: every request asks a path made from one pattern, with "%d"
-- (if any) replaced by a new seed, so that no two requests of a run roll the same characters.
--
--   wrk -t4 -c32 -d10s -s bench/serve_wrk.lua http://127.0.0.1:PORT -- '/roll?kind=monster&n=6&seed=%d'
--   wrk -t4 -c32 -d10s -s bench/serve_wrk.lua http://127.0.0.1:PORT -- /
--
-- At the end it prints the latency's 50th, 90th and 99th percentiles in milliseconds and the
-- count of answers that were not 2xx or 3xx.

local threads = {}

function setup(thread)
    thread:set("id", #threads)
    table.insert(threads, thread)
end

function init(args)
    pattern = args[1] or "/roll?kind=monster&n=6&seed=%d"
    -- Each thread's seeds apart from the others': thread t takes t, t + 64, t + 128, ...
    seed = id
end

function request()
    seed = seed + 64
    local path = pattern:find("%%d") and pattern:format(seed % 4294967296) or pattern
    return wrk.format("GET", path)
end

function done(summary, latency, requests)
    io.write(string.format("p50 %.3f ms, p90 %.3f ms, p99 %.3f ms; %d requests, %.0f/s; " ..
                           "non-2xx/3xx %d, socket errors %d\n",
                           latency:percentile(50) / 1000, latency:percentile(90) / 1000,
                           latency:percentile(99) / 1000, summary.requests,
                           summary.requests / (summary.duration / 1e6),
                           summary.errors.status,
                           summary.errors.connect + summary.errors.read + summary.errors.write +
                           summary.errors.timeout))
end
