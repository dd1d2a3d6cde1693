#!/usr/bin/env python3
"""varns-roll serve under wrk: the form and the roll page, at 32 connections and at one.

  bench/serve_wrk.py VARNS_ROLL [--before OTHER_VARNS_ROLL] [--cpus 0-3] [--client-cpus 4-7]
                     [--runs 5] [--seconds 10] [--json FILE]

Starts `VARNS_ROLL serve --port 0` pinned to CPUS with taskset (so that its I/O threads and its
--jobs default follow them), then runs wrk pinned to CLIENT_CPUS with bench/serve_wrk.lua, which
gives every roll request a new seed: `-t4 -c32` and `-t1 -c1 --latency` on `/` and on
`/roll?kind=monster&n=6&seed=K`, each RUNS times, the four side by side in each round. Over each
run it reads utime + stime of the server and of every worker from /proc/PID/stat and divides
their sum by the run's requests: the CPU that a request costs the server and its workers.

Prints one table of medians (and the lowest and highest value in brackets) and the three goals'
figures: the roll page's rate at 32 connections over the form's, the roll's p99 at one
connection, and its CPU per request. With --before, a second build's server runs beside it on
the same CPUs, its runs taken in turn with this one's, and gets a table of its own. With --json,
writes every run's figures there as well.
Not a test: the figures depend on the machine; it exits 1 only when the server or wrk fails.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import time

from serve_process import children, start, stop

LUA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "serve_wrk.lua")
ROLL = "/roll?kind=monster&n=6&seed=%d"
CASES = [  # (name, path, wrk options)
    ("form, 32 connections", "/", ["-t4", "-c32"]),
    ("roll, 32 connections", ROLL, ["-t4", "-c32"]),
    ("form, 1 connection", "/", ["-t1", "-c1", "--latency"]),
    ("roll, 1 connection", ROLL, ["-t1", "-c1", "--latency"]),
]
TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pids):
    """utime + stime of each of `pids` that still runs, by pid."""
    times = {}
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            times[pid] = (int(fields[11]) + int(fields[12])) / TICK
        except OSError:
            pass
    return times


def run_wrk(port, path, options, seconds, client_cpus):
    command = ["taskset", "-c", client_cpus, "wrk", *options, f"-d{seconds}s", "-s", LUA,
               f"http://127.0.0.1:{port}", "--", path]
    out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    found = re.search(r"p50 ([\d.]+) ms, p90 ([\d.]+) ms, p99 ([\d.]+) ms; (\d+) requests, "
                      r"(\d+)/s; non-2xx/3xx (\d+), socket errors (\d+)", out)
    if not found:
        sys.exit(f"wrk said nothing this script reads:\n{out}")
    p50, p90, p99, requests, rate, bad, errors = found.groups()
    return {"p50_ms": float(p50), "p90_ms": float(p90), "p99_ms": float(p99),
            "requests": int(requests), "rate": int(rate), "bad": int(bad) + int(errors)}


def measured(server, port, path, options, seconds, client_cpus):
    pids = [server] + children(server)
    before = cpu_seconds(pids)
    figures = run_wrk(port, path, options, seconds, client_cpus)
    after = cpu_seconds(pids)
    used = sum(after[p] - before[p] for p in after if p in before)
    served = after.get(server, 0) - before.get(server, 0)
    figures["cpu_us_per_request"] = used * 1e6 / max(1, figures["requests"])
    figures["server_us_per_request"] = served * 1e6 / max(1, figures["requests"])
    figures["workers"] = len(pids) - 1
    return figures


def spread(values, digits):
    return "%.*f [%.*f-%.*f]" % (digits, statistics.median(values), digits, min(values),
                                 digits, max(values))


def report(title, results, cpus, client_cpus, runs, seconds):
    load = os.getloadavg()[0]
    workers = results[CASES[1][0]][0]["workers"]
    print(f"{title}: server on CPUs {cpus} ({workers} workers), wrk on {client_cpus}; "
          f"{runs} runs of {seconds} s; load average {load:.0f}\n")
    print("| request | connections | requests/s | p50 ms | p99 ms | CPU µs a request | "
          "of it the server's |")
    print("|---|---|---|---|---|---|---|")
    for name, path, options in CASES:
        rows = results[name]
        shown = "`/`" if path == "/" else "`/roll?kind=monster&n=6&seed=K`"
        connections = options[1].removeprefix("-c")
        print(f"| {shown} | {connections} | {spread([r['rate'] for r in rows], 0)} | "
              f"{spread([r['p50_ms'] for r in rows], 3)} | "
              f"{spread([r['p99_ms'] for r in rows], 3)} | "
              f"{spread([r['cpu_us_per_request'] for r in rows], 1)} | "
              f"{spread([r['server_us_per_request'] for r in rows], 1)} |")
    form = [r["rate"] for r in results[CASES[0][0]]]
    roll = [r["rate"] for r in results[CASES[1][0]]]
    ratios = [b / a for a, b in zip(form, roll)]
    print(f"\nroll/form at 32 connections: {spread(ratios, 2)}; roll p99 at 1 connection: "
          f"{spread([r['p99_ms'] for r in results[CASES[3][0]]], 3)} ms; CPU a roll request: "
          f"{spread([r['cpu_us_per_request'] for r in results[CASES[1][0]]], 1)} µs (32), "
          f"{spread([r['cpu_us_per_request'] for r in results[CASES[3][0]]], 1)} µs (1)")
    bad = sum(r["bad"] for rows in results.values() for r in rows)
    if bad:
        print(f"answers not 2xx/3xx or socket errors: {bad}")
    print()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("varns_roll")
    parser.add_argument("--before")
    parser.add_argument("--cpus", default="0-3")
    parser.add_argument("--client-cpus", default="4-7")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=int, default=10)
    parser.add_argument("--json")
    args = parser.parse_args()

    builds = [("this build", args.varns_roll)]
    if args.before:
        builds.append(("before", args.before))
    servers = {}
    try:
        for title, binary in builds:
            servers[title] = start(binary, ["--quiet"], args.cpus, subprocess.DEVNULL)
        time.sleep(0.5)
        results = {title: {name: [] for name, _, _ in CASES} for title, _ in builds}
        for _ in range(args.runs):
            for name, path, options in CASES:
                for title, _ in builds:
                    server, port = servers[title]
                    results[title][name].append(measured(server.pid, port, path, options,
                                                         args.seconds, args.client_cpus))
    finally:
        for server, _ in servers.values():
            stop(server)

    for title, _ in builds:
        report(title, results[title], args.cpus, args.client_cpus, args.runs, args.seconds)
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"cpus": args.cpus, "load": os.getloadavg()[0], "results": results}, f,
                      indent=1)


if __name__ == "__main__":
    main()
