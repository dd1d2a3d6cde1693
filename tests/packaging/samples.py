#!/usr/bin/env python3
"""The documents' varns-roll samples, run and compared with what they show.

  samples.py check  --bin DIR --root ROOT [FILE...]
  samples.py update --bin DIR --root ROOT [FILE...]

FILEs default to ROOT/README.md and ROOT/docs/*.md. A fenced block that holds a line starting
with "$ " that runs varns-roll is a sample: each "$ " line (with the lines after it that a
trailing backslash continues) is a command, and the lines up to the next command or the end of
the block are its output, stdout and stderr as the terminal shows them. `check` runs every
command with DIR first on PATH, in a scratch folder per block that holds a link `examples` to
ROOT/examples, and fails on any difference (trailing spaces and trailing blank lines aside);
`update` writes each command's output into the document in place of the old one.

A block preceded by the line `<!-- unchecked: REASON -->` (a timing, a random seed, a file
that is not a sample) is not run. Every other block must be a sample: one with no "$ " line
fails, since nothing would check it (a stray fence turns prose into such a block). So does a
fence that is never closed, and a line outside the blocks laid out as the program lays out its
figures (words set apart by runs of spaces) that no sample of the document prints: a figure
left behind when a sample changed.
"""

import argparse
import difflib
import os
import re
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^(\s*)(`{3,}|~{3,})")
MARKER = re.compile(r"^<!--\s*unchecked:\s*(.*?)\s*-->\s*$")
COMMAND_TIMEOUT = 120  # seconds: a sample that hangs is a failure, not a stuck test


class Block:
    """A fenced block: its body is lines[begin:end] of its document."""

    def __init__(self, begin, end, marker, closed):
        self.begin = begin
        self.end = end
        self.marker = marker
        self.closed = closed  # False: its fence runs to the end of the document


def fenced_blocks(lines):
    blocks = []
    i = 0
    while i < len(lines):
        opening = FENCE.match(lines[i])
        if not opening:
            i += 1
            continue
        fence = opening.group(2)
        j = i + 1
        while j < len(lines):
            closing = FENCE.match(lines[j])
            if (closing and closing.group(2)[0] == fence[0]
                    and len(closing.group(2)) >= len(fence)
                    and lines[j].strip() == closing.group(2)):
                break
            j += 1
        before = i - 1
        while before >= 0 and not lines[before].strip():
            before -= 1
        marker = MARKER.match(lines[before]) if before >= 0 else None
        blocks.append(Block(i + 1, j, marker.group(1) if marker else None, j < len(lines)))
        i = j + 1
    return blocks


# A line of figures as the program lays them out: words set apart by two spaces or more.
COLUMNS = re.compile(r"\S {2,}\S")


def figure_lines(lines, blocks):
    """The lines outside the blocks (and outside tables) laid out in columns: (index, line)."""
    inside = set()
    for block in blocks:
        inside.update(range(block.begin - 1, block.end + 1))
    return [(i, line) for i, line in enumerate(lines)
            if i not in inside and not line.lstrip().startswith("|") and COLUMNS.search(line)]


def words(line):
    return " ".join(line.split())


def runs_varns_roll(command):
    return re.search(r"(^|[\s|;&(])varns-roll(\s|$)", command) is not None


class Sample:
    """One command of a block and the output lines the document shows for it."""

    def __init__(self, command, first, last, shown, gap):
        self.command = command  # the shell text, continuations joined
        self.first = first      # index of its "$ " line
        self.last = last        # index one past its output lines (blank gap included)
        self.shown = shown      # output lines as the document shows them
        self.gap = gap          # blank lines between its output and the next command


def samples_of(lines, block):
    body = range(block.begin, block.end)
    starts = [i for i in body if lines[i].startswith("$ ")]
    samples = []
    for n, start in enumerate(starts):
        stop = starts[n + 1] if n + 1 < len(starts) else block.end
        command = lines[start][2:]
        i = start + 1
        while command.endswith("\\") and i < stop:
            command = command[:-1] + "\n" + lines[i]
            i += 1
        shown = [line.rstrip() for line in lines[i:stop]]
        gap = 0
        while shown and not shown[-1]:
            shown.pop()
            gap += 1
        samples.append(Sample(command, start, stop, shown, gap))
    return samples


def run(command, bin_dir, cwd):
    env = dict(os.environ)
    env["PATH"] = bin_dir + os.pathsep + env.get("PATH", "")
    env["LC_ALL"] = "C.UTF-8"
    env.pop("VARNSGEN_SEED", None)
    try:
        done = subprocess.run(["bash", "-c", command], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=COMMAND_TIMEOUT)
    except subprocess.TimeoutExpired:
        return None
    lines = [line.rstrip() for line in done.stdout.decode("utf-8", "replace").split("\n")]
    while lines and not lines[-1]:
        lines.pop()
    return lines


def scratch_folder(root):
    folder = tempfile.mkdtemp(prefix="varnsgen-samples-")
    examples = os.path.join(root, "examples")
    if os.path.isdir(examples):
        os.symlink(examples, os.path.join(folder, "examples"))
    return folder


def process(path, root, bin_dir, update):
    """Checks (or updates) one document; returns (failures, samples run, blocks skipped)."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    name = os.path.relpath(path, root)
    failures = []
    ran = skipped = 0
    replacements = []  # (first, last, new lines), in document order
    printed = set()  # every line the document's samples print, its spaces squeezed
    blocks = fenced_blocks(lines)
    for block in blocks:
        body = lines[block.begin:block.end]
        samples = [s for s in samples_of(lines, block)]
        is_sample = any(runs_varns_roll(s.command) for s in samples)
        where = f"{name}:{block.begin}"
        if not block.closed:
            failures.append(f"{where}: a fence that is never closed: close the block, or remove "
                            "the stray fence")
        if block.marker is not None:
            if not block.marker:
                failures.append(f"{where}: an unchecked marker without its reason")
            skipped += 1
            continue
        if not is_sample:
            if any(re.match(r"^\s*varns-roll(\s|$)", line) for line in body):
                failures.append(f"{where}: varns-roll commands that no test runs: write them as "
                                "\"$ varns-roll ...\" lines followed by their output, or mark "
                                "the block <!-- unchecked: REASON -->")
            else:
                failures.append(f"{where}: a block that no test checks: make it a sample "
                                "(\"$ varns-roll ...\" and its output) or mark it <!-- "
                                "unchecked: REASON --> (a stray fence makes prose a block)")
            continue
        folder = scratch_folder(root)
        for sample in samples:
            got = run(sample.command, bin_dir, folder)
            ran += 1
            if got is not None:
                printed.update(words(line) for line in got)
            if got is None:
                failures.append(f"{name}:{sample.first + 1}: $ {sample.command}: still running "
                                f"after {COMMAND_TIMEOUT} s")
                continue
            if update:
                new = lines[sample.first:sample.first + 1 + sample.command.count("\n")]
                new += got + [""] * min(sample.gap, 1)
                replacements.append((sample.first, sample.last, new))
            elif got != sample.shown:
                diff = "\n".join(difflib.unified_diff(sample.shown, got, "shown", "printed",
                                                      lineterm="", n=2))
                failures.append(f"{name}:{sample.first + 1}: $ {sample.command}\n{diff}")
        subprocess.run(["rm", "-rf", folder], check=False)
    for i, line in figure_lines(lines, blocks):
        if words(line) not in printed:
            failures.append(f"{name}:{i + 1}: figures outside a sample that no sample of the "
                            f"document prints (left behind?): {line.strip()}")
    if update and replacements:
        for first, last, new in reversed(replacements):
            lines[first:last] = new
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
    return failures, ran, skipped


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("mode", choices=["check", "update"])
    parser.add_argument("--bin", required=True, help="the folder of the varns-roll to run")
    parser.add_argument("--root", required=True, help="the source tree")
    parser.add_argument("files", nargs="*")
    args = parser.parse_intermixed_args()
    bin_dir = os.path.abspath(args.bin)
    root = os.path.abspath(args.root)
    if not os.access(os.path.join(bin_dir, "varns-roll"), os.X_OK):
        print(f"FAIL: no varns-roll in {bin_dir}")
        return 1
    files = args.files or [os.path.join(root, "README.md")] + sorted(
        os.path.join(root, "docs", f) for f in os.listdir(os.path.join(root, "docs"))
        if f.endswith(".md"))
    failures = []
    ran = skipped = 0
    for path in files:
        f, r, s = process(path, root, bin_dir, args.mode == "update")
        failures += f
        ran += r
        skipped += s
    for failure in failures:
        print(f"FAIL: {failure}\n")
    verb = "rewrote the outputs of" if args.mode == "update" else "checked"
    print(f"{verb} {ran} commands in {len(files)} documents; {skipped} blocks marked unchecked; "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
