#!/usr/bin/env python3
"""Prints the generator table from a Google Benchmark JSON file of varnsgen_bench_plugin_only.

Run the benchmark with repetitions and without aggregates, e.g.
  taskset -c 8 build/bench/bench/varnsgen_bench_plugin_only --benchmark_repetitions=5 \
      --benchmark_out=run.json --benchmark_out_format=json
  python3 bench/ratios.py run.json
Each row gives the median over the repetitions and, in brackets, the lowest and highest value.
"""
import json
import statistics
import sys


def spread(values, digits):
    return "%.*f [%.*f-%.*f]" % (digits, statistics.median(values), digits, min(values),
                                 digits, max(values))


def main(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    rows = {}
    for run in runs:
        if run.get("run_type") != "iteration" or "ratio" not in run:
            continue
        name = run["run_name"].removeprefix("Generator/").removesuffix("/manual_time")
        rows.setdefault(name, []).append(run)
    print("| case | call_ns | floor_ns | ratio | repetitions |")
    print("|---|---|---|---|---|")
    for name, reps in rows.items():
        print("| %s | %s | %s | %s | %d |" % (
            name, spread([r["call_ns"] for r in reps], 0), spread([r["floor_ns"] for r in reps], 0),
            spread([r["ratio"] for r in reps], 2), len(reps)))


if __name__ == "__main__":
    main(sys.argv[1])
