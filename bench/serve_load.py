#!/usr/bin/env python3
"""Load on varns-roll serve over loopback: a fixed number of requests, a fixed number at once.

  bench/serve_load.py VARNS_ROLL [--requests 2000] [--concurrency 32] [-- SERVE_OPTIONS...]

Starts `VARNS_ROLL serve --port 0` (with SERVE_OPTIONS), sends REQUESTS requests of
/roll?kind=monster&n=6&seed=K (K = 1..REQUESTS), CONCURRENCY at once, each on a connection of
its own, then stops the server with SIGTERM. Checks that every answer is 200 or, past the
server's queue, 503; that its workers are the same at the end as at the start (none crashed or
was replaced) and none is left after the stop; that the memory of the server and its workers
stays flat (resident size at the end within 20% and 4 MiB of the size after the first tenth). Reports requests per
second and the latency percentiles. Bounded: it stops sending after 600 s whatever is left.

Not a test: the figures depend on the machine; it exits 1 only when a check above fails.
"""
import argparse
import http.client
import os
import re
import statistics
import sys
import threading
import time

from serve_process import children, start, stop

LIMIT_S = 600


def rss_kib(pid):
    """The resident size of `pid` and its children (the workers)."""
    total = 0
    for p in [pid] + children(pid):
        try:
            with open(f"/proc/{p}/status") as f:
                total += int(re.search(r"^VmRSS:\s+(\d+) kB", f.read(), re.M).group(1))
        except OSError:
            pass
    return total


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("varns_roll")
    parser.add_argument("--requests", type=int, default=2000)
    parser.add_argument("--concurrency", type=int, default=32)
    parser.add_argument("serve_options", nargs="*")
    args = parser.parse_args()

    server, port = start(args.varns_roll, args.serve_options)
    lock = threading.Lock()
    next_seed = [1]
    statuses = {}
    latencies = []
    samples = {}
    deadline = time.monotonic() + LIMIT_S
    workers = children(server.pid)

    def worker():
        while time.monotonic() < deadline:
            with lock:
                seed = next_seed[0]
                if seed > args.requests:
                    return
                next_seed[0] += 1
                if seed == args.requests // 10:
                    samples["warm"] = rss_kib(server.pid)
            start = time.perf_counter()
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
            try:
                connection.request("GET", f"/roll?kind=monster&n=6&seed={seed}")
                response = connection.getresponse()
                response.read()
                status = response.status
            except OSError as error:
                status = f"error {error}"
            finally:
                connection.close()
            elapsed = time.perf_counter() - start
            with lock:
                statuses[status] = statuses.get(status, 0) + 1
                latencies.append(elapsed)

    began = time.perf_counter()
    threads = [threading.Thread(target=worker) for _ in range(args.concurrency)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    took = time.perf_counter() - began
    samples["end"] = rss_kib(server.pid)
    replaced = set(children(server.pid)) != set(workers)
    stopped = stop(server)
    time.sleep(0.5)
    left = [w for w in workers if os.path.exists(f"/proc/{w}")]

    done = sum(statuses.values())
    latencies.sort()
    percentile = lambda p: latencies[min(len(latencies) - 1, int(p * len(latencies)))] * 1000
    print(f"requests: {done} of {args.requests}, {args.concurrency} at once, in {took:.2f} s")
    print(f"statuses: {dict(sorted(statuses.items(), key=str))}")
    print(f"throughput: {done / took:.0f} requests/s")
    print(f"latency: p50 {percentile(0.50):.1f} ms, p99 {percentile(0.99):.1f} ms, "
          f"max {latencies[-1] * 1000:.1f} ms, mean {statistics.mean(latencies) * 1000:.1f} ms")
    print(f"server memory (RSS): {samples.get('warm', 0)} KiB after the first tenth, "
          f"{samples['end']} KiB at the end")
    problems = []
    if done != args.requests:
        problems.append(f"only {done} requests answered within {LIMIT_S} s")
    if set(statuses) - {200, 503}:
        problems.append(f"answers other than 200 and 503: {statuses}")
    if replaced:
        problems.append(f"workers replaced during the load: {workers} at the start")
    if left:
        problems.append(f"workers left after the stop: {left}")
    warm = samples.get("warm", samples["end"])
    if samples["end"] > warm * 1.2 + 4096:
        problems.append(f"memory grew from {warm} KiB to {samples['end']} KiB")
    if stopped != 0:
        problems.append(f"the server ended with {stopped} on SIGTERM")
    for problem in problems:
        print("FAILED:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
