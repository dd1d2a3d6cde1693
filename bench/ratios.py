#!/usr/bin/env python3
"""Prints the generator tables from a Google Benchmark JSON file of varnsgen_bench_plugin_only.

Run the benchmark with repetitions and without aggregates, e.g.
  taskset -c 8 build/bench/bench/varnsgen_bench_plugin_only \\
      --benchmark_filter='^(Generator|RealUse)/' --benchmark_repetitions=5 \\
      --benchmark_out=run.json --benchmark_out_format=json
  python3 bench/ratios.py run.json
Two tables: "fixed seed" (Generator/<case>: every call from its case's seed, its release timed
with it on both sides) and "mixed seeds, release apart" (RealUse/<case>: the calls from many
states, the releases outside the calls). Each cell gives the median over the repetitions and, in
brackets, the lowest and highest value.
"""
import json
import statistics
import sys

TABLES = [
    ("Generator/", "Fixed seed, release in the calls", ["call_ns", "floor_ns", "ratio"]),
    ("RealUse/", "Mixed seeds, release apart",
     ["call_ns", "floor_ns", "ratio", "release_ns", "floor_release_ns"]),
]


def spread(values, digits):
    return "%.*f [%.*f-%.*f]" % (digits, statistics.median(values), digits, min(values),
                                 digits, max(values))


def rows_of(runs, prefix):
    rows = {}
    for run in runs:
        if run.get("run_type") != "iteration" or "ratio" not in run:
            continue
        name = run["run_name"]
        if not name.startswith(prefix):
            continue
        name = name.removeprefix(prefix).removesuffix("/manual_time")
        rows.setdefault(name, []).append(run)
    return rows


def main(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    for prefix, title, counters in TABLES:
        rows = rows_of(runs, prefix)
        if not rows:
            continue
        print("%s (%s<case>)\n" % (title, prefix))
        print("| case | %s | repetitions |" % " | ".join(counters))
        print("|---|%s---|" % ("---|" * len(counters)))
        for name, reps in rows.items():
            cells = [spread([r[k] for r in reps], 2 if k == "ratio" else 0) for k in counters]
            print("| %s | %s | %d |" % (name, " | ".join(cells), len(reps)))
        print()


if __name__ == "__main__":
    main(sys.argv[1])
