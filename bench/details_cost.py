#!/usr/bin/env python3
"""What the details cost a run: `varns-roll KIND -n COUNT --seed 1` with the built-in details
against the same run with --no-details, in JSON and in the sheet, for each kind (humans, the
cheapest to roll, are the worst case). Each repetition runs the two back to back on one pinned
core, the output to /dev/null; the figures are the medians of the repetitions and each ratio is
the one median over the other: of the wall time, and of the CPU time (user and system) that the
run itself took, which waiting for a core shared with other work does not count. A CPU ratio
above the bound is reported (status 1).

Beside them, the output's bytes with and without the details, and what a byte costs: the
details' (the time they add over the bytes they add) against the rest's (the run without them
over its bytes), in CPU nanoseconds.

  bench/details_cost.py [--bin build/release/host/varns-roll] [--core 7] [--count 100000]
                        [--repetitions 5] [--bound 1.15]
"""

import argparse
import resource
import statistics
import subprocess
import sys
import time


def timed(command):
    """Wall and CPU seconds of one run of `command`, its output thrown away."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def output_bytes(command):
    """The bytes `command` writes."""
    return len(subprocess.run(command, stdout=subprocess.PIPE, check=True).stdout)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default="build/release/host/varns-roll")
    parser.add_argument("--core", default="7")
    parser.add_argument("--count", type=int, default=100000)
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--bound", type=float, default=1.15)
    args = parser.parse_args()
    print("| kind | format | details s | --no-details s | ratio | CPU ratio | bytes | "
          "bytes ratio | details ns/byte | rest ns/byte |")
    print("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    over = []
    for kind in ("human", "predator", "monster"):
        for form in ("json", "sheet"):
            run = [args.bin, kind, "-n", str(args.count), "--seed", "1", "--format", form]
            pinned = ["taskset", "-c", args.core] + run
            with_details, without = [], []
            for _ in range(args.repetitions):
                with_details.append(timed(pinned))
                without.append(timed(pinned + ["--no-details"]))
            wall = [statistics.median(t[0] for t in runs) for runs in (with_details, without)]
            cpu = [statistics.median(t[1] for t in runs) for runs in (with_details, without)]
            size = [output_bytes(run), output_bytes(run + ["--no-details"])]
            cpu_ratio = cpu[0] / cpu[1]
            details_ns = (cpu[0] - cpu[1]) * 1e9 / (size[0] - size[1])
            rest_ns = cpu[1] * 1e9 / size[1]
            print(f"| {kind} | {form} | {wall[0]:.3f} | {wall[1]:.3f} | {wall[0] / wall[1]:.2f} "
                  f"| {cpu_ratio:.2f} | {size[0]:,} | {size[0] / size[1]:.2f} "
                  f"| {details_ns:.2f} | {rest_ns:.2f} |")
            if cpu_ratio > args.bound:
                over.append(f"{kind} {form}: {cpu_ratio:.2f}")
    if over:
        print(f"CPU above {args.bound}: " + ", ".join(over), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
