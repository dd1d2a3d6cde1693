#!/usr/bin/env python3
"""Checks varns-roll's CSV against its JSON Lines for the same seed: Python's csv module reads
every row back to the values of the JSON object of the same character.

  csv_check.py VARNS_ROLL [ARGS...]    ARGS go before varns-roll's own arguments (e.g. wine)"""

import csv
import io
import json
import subprocess
import sys


def run(command):
    result = subprocess.run(command, capture_output=True, timeout=300)
    if result.returncode != 0:
        sys.exit(f"{command} exited with {result.returncode}: {result.stderr.decode(errors='replace')}")
    return result.stdout


def expected_row(character, columns):
    arrays = {"attribute": "attributes", "bonus": "bonuses", "extra_bonus": "extra_bonuses"}
    row = {"generator": character["generator"], "title": character["title"],
           "seed": str(character["seed"]), "index": str(character["index"]),
           "name": character["name"],
           "note_count": str(len(character["notes"])),
           "notes": " | ".join(f"{n['title']}: {n['text']}" for n in character["notes"])}
    for column in columns:
        if column in row:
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


def main():
    roll = sys.argv[1:]
    failures = []
    for args in (["monster", "-n", "60"], ["predator", "-n", "10", "--bonus-a", "-7"],
                 ["human", "-n", "10", "--bonus-b", "2147483647"],
                 ["monster", "-n", "5", "--class", "cyborg"]):
        args = args + ["--seed", "31"]
        data = run(roll + args + ["--format", "csv"])
        characters = [json.loads(line) for line in run(roll + args + ["--json"]).splitlines()]
        if not data.endswith(b"\r\n") or data.count(b"\r\n") != len(characters) + 1:
            failures.append(f"{args}: rows do not end in CRLF, one a character")
        rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline=""), strict=True))
        header, rows = rows[0], rows[1:]
        if header[:5] != ["generator", "title", "seed", "index", "name"] or \
                header[-2:] != ["note_count", "notes"] or len(header) != 40:
            failures.append(f"{args}: header {header}")
        if len(rows) != len(characters):
            failures.append(f"{args}: {len(rows)} rows for {len(characters)} characters")
        for row, character in zip(rows, characters):
            got = dict(zip(header, row))
            want = expected_row(character, header)
            if len(row) != len(header) or got != want:
                failures.append(f"{args}: row {row} is not {want}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
