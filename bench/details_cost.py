#!/usr/bin/env python3
"""What the details cost a run: `varns-roll KIND -n COUNT --seed 1` with the built-in details
against the same run with --no-details, in JSON and in the sheet, for each kind (humans, the
cheapest to roll, are the worst case). Each repetition runs the two back to back on one pinned
core, the output to /dev/null; the figures are the medians of the repetitions and the ratio is
the one median over the other. A ratio above the bound is reported (status 1).

  bench/details_cost.py [--bin build/release/host/varns-roll] [--core 7] [--count 100000]
                        [--repetitions 5] [--bound 1.15]
"""

import argparse
import statistics
import subprocess
import sys
import time


def timed(command):
    """Seconds of one run of `command`, its output thrown away."""
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default="build/release/host/varns-roll")
    parser.add_argument("--core", default="7")
    parser.add_argument("--count", type=int, default=100000)
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--bound", type=float, default=1.15)
    args = parser.parse_args()
    print("| kind | format | details s | --no-details s | ratio |")
    print("|---|---|---:|---:|---:|")
    over = []
    for kind in ("human", "predator", "monster"):
        for form in ("json", "sheet"):
            run = ["taskset", "-c", args.core, args.bin, kind, "-n", str(args.count),
                   "--seed", "1", "--format", form]
            with_details, without = [], []
            for _ in range(args.repetitions):
                with_details.append(timed(run))
                without.append(timed(run + ["--no-details"]))
            ratio = statistics.median(with_details) / statistics.median(without)
            print(f"| {kind} | {form} | {statistics.median(with_details):.3f} "
                  f"| {statistics.median(without):.3f} | {ratio:.2f} |")
            if ratio > args.bound:
                over.append(f"{kind} {form}: {ratio:.2f}")
    if over:
        print(f"above {args.bound}: " + ", ".join(over), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
