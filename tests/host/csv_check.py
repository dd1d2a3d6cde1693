#!/usr/bin/env python3
"""Checks varns-roll's CSV against its JSON for the same seed: Python's csv module reads every
row of the cards' CSV back to the values of the JSON object of the same character (one header
whatever the run, empty cells where the kind never writes the field), and every row of the
summary's CSV back to the JSON summary (one rectangular table in long form).

  csv_check.py VARNS_ROLL [ARGS...]    ARGS go before varns-roll's own arguments (e.g. wine)"""

import csv
import io
import json
import os
import subprocess
import sys

RULES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "rules",
                     "cinderwake.toml")


def run(command):
    result = subprocess.run(command, capture_output=True, timeout=300)
    if result.returncode != 0:
        sys.exit(f"{command} exited with {result.returncode}: {result.stderr.decode(errors='replace')}")
    return result.stdout


# The fields each generator never writes: their cells are empty.
UNWRITTEN = {"human": {"creature_score", "structure_points", "mdc", "attacks"},
             "predator": {"vitality", "structure_points", "psionic_threshold"},
             "monster": {"vitality", "structure_points"}}

SUMMARY_HEADER = ["section", "field", "label", "low", "high", "mean", "count", "share", "rules"]


def expected_row(character, columns):
    arrays = {"attribute": "attributes", "bonus": "bonuses", "extra_bonus": "extra_bonuses"}
    row = {"generator": character["generator"], "title": character["title"],
           "seed": str(character["seed"]), "index": str(character["index"]),
           "name": character["name"],
           "note_count": str(len(character["notes"])),
           "notes": " | ".join(f"{n['title']}: {n['text']}" for n in character["notes"]),
           "details": " | ".join(f"{d['title']}: {d['text']}" for d in character.get("details", []))}
    for column in columns:
        if column in row:
            continue
        if column == "rules":
            row[column] = character.get("rules", "")
            continue
        if column in UNWRITTEN[character["generator"]]:
            row[column] = ""
            continue
        if column == "speed":
            row[column] = str(character["attributes"][7])
            continue
        name, _, number = column.rpartition("_")
        if name in arrays and number.isdigit():
            row[column] = str(character[arrays[name]][int(number) - 1])
        else:
            row[column] = str(character[column])
    return row


def read_csv(data):
    return list(csv.reader(io.StringIO(data.decode("utf-8"), newline=""), strict=True))


def check_summary(roll, args, failures):
    """The summary's CSV of `args` against its JSON: classes with their shares, each field's
    minimum, maximum, mean and count, and every bin with its share."""
    args = args + ["--stats"]
    summary = json.loads(run(roll + args + ["--json"]))
    rows = read_csv(run(roll + args + ["--format", "csv"]))
    if rows[0] != SUMMARY_HEADER:
        failures.append(f"{args}: summary header {rows[0]}")
        return
    records = [dict(zip(SUMMARY_HEADER, row)) for row in rows[1:]]
    if any(len(row) != len(SUMMARY_HEADER) for row in rows):
        failures.append(f"{args}: the summary is not rectangular")
    if any(r["rules"] != summary.get("rules", "") for r in records):
        failures.append(f"{args}: a row does not name the rules file")

    def approx(text, value):
        return text != "" and abs(float(text) - value) <= 1e-12 * max(1.0, abs(value))

    classes = [r for r in records if r["section"] == "class"]
    want = [(c["title"], c["count"]) for c in summary["classes"]]
    if [(r["label"], int(r["count"])) for r in classes] != want or \
            not all(approx(r["share"], int(r["count"]) / summary["count"]) for r in classes):
        failures.append(f"{args}: classes {classes} are not {summary['classes']}")
    fields = [r for r in records if r["section"] == "field"]
    if [r["field"] for r in fields] != [f["name"] for f in summary["fields"]]:
        failures.append(f"{args}: fields {[r['field'] for r in fields]}")
    for field in summary["fields"]:
        row = next((r for r in fields if r["field"] == field["name"]), None)
        if row is None:
            continue
        if (row["label"], int(row["low"]), int(row["high"]), int(row["count"])) != \
                (field["label"], field["min"], field["max"], summary["count"]) or \
                not approx(row["mean"], field["mean"]) or row["share"] != "":
            failures.append(f"{args}: field row {row} is not {field}")
        bins = [r for r in records if r["section"] == "bin" and r["field"] == field["name"]]
        got = [(int(r["low"]), int(r["high"]), int(r["count"])) for r in bins]
        if got != [(b["lower"], b["upper"], b["count"]) for b in field["bins"]] or \
                not all(approx(r["share"], int(r["count"]) / summary["count"]) and
                        r["label"] == field["label"] and r["mean"] == "" for r in bins):
            failures.append(f"{args}: bins of {field['name']} are not {field['bins']}")
    tables = [r for r in records if r["section"] == "table"]
    want = [(t["name"], t["title"], t["draws"]) for t in summary["tables"]]
    if [(r["field"], r["label"], int(r["count"])) for r in tables] != want:
        failures.append(f"{args}: tables {tables} are not {want}")
    for table in summary["tables"]:
        rows_of = [r for r in records if r["section"] == "row" and r["field"] == table["name"]]
        got = [(r["label"], int(r["count"])) for r in rows_of]
        if got != [(t["text"], t["count"]) for t in table["rows"]] or \
                sum(c for _, c in got) != table["draws"] or \
                not all(approx(r["share"], int(r["count"]) / table["draws"]) and
                        (approx(r["mean"], t["expected"]) if "expected" in t else r["mean"] == "")
                        for r, t in zip(rows_of, table["rows"])):
            failures.append(f"{args}: rows of {table['name']} are not {table['rows']}")
    if len(records) != len(classes) + len(fields) + sum(len(f["bins"]) for f in summary["fields"]) \
            + len(tables) + sum(len(t["rows"]) for t in summary["tables"]):
        failures.append(f"{args}: rows of another section")


def main():
    roll = sys.argv[1:]
    failures = []
    headers = set()
    for args in (["monster", "-n", "60"], ["predator", "-n", "10", "--bonus-a", "-7"],
                 ["human", "-n", "10", "--bonus-b", "2147483647"],
                 ["monster", "-n", "5", "--class", "cyborg"], ["monster", "-n", "9", "--rules", RULES]):
        args = args + ["--seed", "31"]
        data = run(roll + args + ["--format", "csv"])
        characters = [json.loads(line) for line in run(roll + args + ["--json"]).splitlines()]
        if not data.endswith(b"\r\n") or data.count(b"\r\n") != len(characters) + 1:
            failures.append(f"{args}: rows do not end in CRLF, one a character")
        rows = read_csv(data)
        header, rows = rows[0], rows[1:]
        headers.add(tuple(header))
        if header[:5] != ["generator", "title", "seed", "index", "name"] or \
                "rules" not in header or header[-3:] != ["note_count", "notes", "details"]:
            failures.append(f"{args}: header {header}")
        if len(rows) != len(characters):
            failures.append(f"{args}: {len(rows)} rows for {len(characters)} characters")
        for row, character in zip(rows, characters):
            got = dict(zip(header, row))
            want = expected_row(character, header)
            if len(row) != len(header) or got != want:
                failures.append(f"{args}: row {row} is not {want}")
    if len(headers) != 1:
        failures.append(f"the header changes with the run: {headers}")
    for args in (["monster", "-n", "300", "--seed", "4"], ["human", "-n", "40", "--seed", "2"],
                 ["monster", "-n", "50", "--seed", "6", "--class", "mage"],
                 ["predator", "-n", "30", "--seed", "8", "--rules", RULES]):
        check_summary(roll, args, failures)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
