#!/usr/bin/env python3
"""Writes the measured tables of docs/performance.md from the benchmarks' own output, and checks
the figures there that a build can reproduce exactly.

  python3 bench/performance.py all --build build/bench --core 8 [--doc docs/performance.md]
      runs the benchmarks pinned to one core, five repetitions each, into --out (default
      build/bench/performance), then writes the tables
  python3 bench/performance.py run --build build/bench --core 8 [--out DIR]
  python3 bench/performance.py write [--out DIR] [--doc docs/performance.md]
      the two halves of `all`; each takes --tables NAME,... (generators, formats, stats) to run
      and write those tables alone, keeping the others as they stand
  python3 bench/performance.py check --bin DIR [--doc docs/performance.md]
      runs DIR/varns-roll as the peak benchmark does and fails where a documented bytes a
      character figure is not what it prints

Each table stands between "<!-- generated: NAME -->" and "<!-- end: NAME -->" lines; `write`
replaces what stands between them and keeps every other line of the file, so the hand-written
sections (the floor's description, serve's wrk figures, the details group's, the profiles)
stay as they are.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ratios  # noqa: E402  (the generator tables' shape)

REPETITIONS = 5
FORMATS = ["sheet", "markdown", "json", "csv", "html"]
STATS_FORMS = ["sheet", "json", "csv", "html"]
COUNT = 1000000  # the characters of Formats/peak/<format>, from VARNSGEN_SEED=1

# The programs of each run, with their arguments: output file, program, filter. Each file gives
# the table of the same name (generators, formats, stats: host.json).
RUNS = [
    ("generators.json", "varnsgen_bench_plugin_only", "^(Generator|RealUse)/"),
    ("formats.json", "varnsgen_bench_formats", "^Formats/"),
    ("host.json", "varnsgen_bench", "^Host/varns_roll_stats/"),
]


# The run file each table is written from.
TABLE_RUNS = {"generators": "generators.json", "formats": "formats.json", "stats": "host.json"}


def run(build, core, out, tables):
    os.makedirs(out, exist_ok=True)
    env = dict(os.environ, VARNSGEN_SEED="1")
    wanted = {TABLE_RUNS[t] for t in tables}
    for name, program, pattern in RUNS:
        if name not in wanted:
            continue
        path = os.path.join(out, name)
        command = ["taskset", "-c", str(core), os.path.join(build, "bench", program),
                   "--benchmark_filter=" + pattern,
                   "--benchmark_repetitions=%d" % REPETITIONS,
                   "--benchmark_out=" + path, "--benchmark_out_format=json"]
        print("performance.py: " + " ".join(command), file=sys.stderr)
        subprocess.run(command, env=env, check=True, stdout=subprocess.DEVNULL)


def repetitions(path):
    """Each benchmark's repetitions, by its name without the iteration and time suffixes."""
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    found = {}
    for one in runs:
        if one.get("run_type") != "iteration" or one.get("error_occurred"):
            continue
        name = re.sub(r"/(iterations:\d+|manual_time)", "", one["run_name"])
        found.setdefault(name, []).append(one)
    return found


def spread(values, digits):
    return ratios.spread(values, digits)


def counter(reps, key):
    return [r[key] for r in reps]


def thousands(value):
    return "{:,}".format(int(round(value)))


def generator_tables(out):
    rows = repetitions(os.path.join(out, "generators.json"))
    lines = []
    for prefix, title, counters in ratios.TABLES:
        cases = [(name[len(prefix):], reps) for name, reps in rows.items()
                 if name.startswith(prefix)]
        if not cases:
            continue
        lines += ["%s (`%s<case>`), median [lowest-highest] of %d:" % (title, prefix,
                                                                       REPETITIONS), ""]
        lines.append("| case | %s |" % " | ".join(c.replace("_", " ") for c in counters))
        lines.append("|---|%s" % ("---|" * len(counters)))
        for name, reps in cases:
            cells = [spread(counter(reps, k), 2 if k == "ratio" else 0) for k in counters]
            lines.append("| %s | %s |" % (name, " | ".join(cells)))
        lines.append("")
    return lines[:-1]


def formats_table(out):
    rows = repetitions(os.path.join(out, "formats.json"))

    def get(name):
        if name not in rows:
            raise SystemExit("performance.py: no %s in %s/formats.json" % (name, out))
        return rows[name]

    lines = ["| format | bytes a character | own ns a byte | x the loop | peak MB |",
             "|---|---|---|---|---|"]
    for name in FORMATS:
        reps, peak = get("Formats/" + name), get("Formats/peak/" + name)
        lines.append("| %s | %s | %s | %s | %s |" % (
            name, thousands(statistics.median(counter(peak, "bytes"))),
            spread(counter(reps, "own_ns_per_byte"), 2), spread(counter(reps, "ratio"), 2),
            spread(counter(peak, "peak_mb"), 1)))
    rapid = get("Formats/json_rapidjson")
    same = all(r.get("same_bytes") == 1 for r in rapid)
    lines.append("| json, RapidJSON's `Writer` (%s) | %s | %s | %s | |" % (
        "the same bytes as json's for the first 1000 characters" if same
        else "**not** the same bytes as json's",
        thousands(statistics.median(counter(rapid, "bytes"))) + " in process",
        spread(counter(rapid, "own_ns_per_byte"), 2), spread(counter(rapid, "ratio"), 2)))
    peak = get("Formats/peak/stats")
    for form in STATS_FORMS:
        reps = get("Formats/stats_" + form)
        lines.append("| `--stats --format %s`, in process | | | %s | %s |" % (
            form, spread(counter(reps, "ratio"), 2),
            spread(counter(peak, "peak_mb"), 1) if form == STATS_FORMS[0] else ""))
    return lines


def stats_table(out):
    rows = repetitions(os.path.join(out, "host.json"))
    lines = ["| run | varns-roll ns a character | bare calls ns a character | ratio |",
             "|---|---|---|---|"]
    for name, run in [("monster", "`varns-roll --stats -n 1000000` (monster)"),
                      ("monster_no_details", "the same with `--no-details` (no tables counted)")]:
        reps = rows.get("Host/varns_roll_stats/" + name)
        if not reps:
            raise SystemExit("performance.py: no Host/varns_roll_stats/%s in %s/host.json"
                             % (name, out))
        lines.append("| %s | %s | %s | %s |" % (
            run, spread(counter(reps, "host_ns"), 0), spread(counter(reps, "bare_ns"), 0),
            spread(counter(reps, "ratio"), 3)))
    return lines


TABLES = {"generators": generator_tables, "formats": formats_table, "stats": stats_table}
BLOCK = re.compile(r"^<!-- generated: (\w+) -->$")


def write(out, doc, tables):
    with open(doc) as f:
        lines = f.read().split("\n")
    written, skipping, names = [], None, []
    for line in lines:
        if skipping is not None:
            if line == "<!-- end: %s -->" % skipping:
                written.append(line)
                skipping = None
            continue
        written.append(line)
        match = BLOCK.match(line)
        if match:
            name = match.group(1)
            if name not in TABLES:
                raise SystemExit("performance.py: %s: no table is called %s" % (doc, name))
            if name not in tables:
                continue
            written += TABLES[name](out)
            names.append(name)
            skipping = name
    if skipping is not None:
        raise SystemExit("performance.py: %s: <!-- end: %s --> is missing" % (doc, skipping))
    with open(doc, "w") as f:
        f.write("\n".join(written))
    print("performance.py: wrote %s into %s" % (", ".join(names), doc), file=sys.stderr)


def documented_bytes(doc):
    """The formats table's bytes a character, by format."""
    with open(doc) as f:
        text = f.read()
    block = re.search(r"<!-- generated: formats -->\n(.*?)<!-- end: formats -->", text, re.S)
    if not block:
        raise SystemExit("performance.py: %s has no formats table" % doc)
    found = {}
    for line in block.group(1).splitlines():
        cells = [c.strip() for c in line.strip("|").split("|")]
        if len(cells) > 1 and cells[0] in FORMATS:
            found[cells[0]] = int(cells[1].replace(",", ""))
    missing = [name for name in FORMATS if name not in found]
    if missing:
        raise SystemExit("performance.py: %s gives no bytes for %s" % (doc, ", ".join(missing)))
    return found


def printed_bytes(varns_roll, name):
    """Bytes a character of `VARNSGEN_SEED=1 varns-roll monster -n COUNT --format NAME
    --no-details`, as the peak benchmark runs it."""
    env = dict(os.environ, VARNSGEN_SEED="1")
    child = subprocess.Popen([varns_roll, "monster", "-n", str(COUNT), "--format", name,
                              "--no-details", "-q"],
                             stdout=subprocess.PIPE, env=env)
    total = 0
    while True:
        chunk = child.stdout.read(1 << 20)
        if not chunk:
            break
        total += len(chunk)
    if child.wait() != 0:
        raise SystemExit("performance.py: varns-roll --format %s failed" % name)
    return total / COUNT


def check(bin_dir, doc):
    varns_roll = os.path.join(bin_dir, "varns-roll")
    wrong = 0
    for name, documented in documented_bytes(doc).items():
        printed = printed_bytes(varns_roll, name)
        ok = int(round(printed)) == documented
        wrong += not ok
        print("%s: %s documents %d bytes a character, the build prints %.2f" % (
            "ok" if ok else "WRONG", name, documented, printed))
    if wrong:
        print("%d figures are not what the build prints: run bench/performance.py all" % wrong)
    print("%d passed, %d failed" % (len(FORMATS) - wrong, wrong))
    return 1 if wrong else 0


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("action", choices=["all", "run", "write", "check"])
    parser.add_argument("--build", default=os.path.join(here, "build", "bench"))
    parser.add_argument("--core", type=int, default=8)
    parser.add_argument("--out")
    parser.add_argument("--doc", default=os.path.join(here, "docs", "performance.md"))
    parser.add_argument("--bin", help="the folder of varns-roll, for check")
    parser.add_argument("--tables", default=",".join(TABLES),
                        help="the tables to run and write, by name (all by default)")
    args = parser.parse_args()
    tables = args.tables.split(",")
    unknown = [t for t in tables if t not in TABLES]
    if unknown:
        parser.error("no table is called %s (the tables: %s)" % (", ".join(unknown),
                                                                ", ".join(TABLES)))
    out = args.out or os.path.join(args.build, "performance")
    if args.action == "check":
        if not args.bin:
            parser.error("check needs --bin")
        return check(args.bin, args.doc)
    if args.action in ("all", "run"):
        run(args.build, args.core, out, tables)
    if args.action in ("all", "write"):
        write(out, args.doc, tables)
    return 0


if __name__ == "__main__":
    sys.exit(main())
