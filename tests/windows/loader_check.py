#!/usr/bin/env python3
"""Runs varns-roll.exe under wine against plug-in folders laid out in a temporary folder and
checks where the DLLs come from and what it says when the plug-in cannot be loaded.

  loader_check.py VARNS_ROLL PLUGIN COMMON MARKER_COMMON FAILING_INIT -- COMMAND...

COMMAND runs a Windows program (wine and its environment). varns-roll.exe runs from a folder of
its own with no DLL beside it (the GCC runtime comes from WINEPATH), from a working directory
that holds MARKER_COMMON as Common.dll: a Common.dll that leaves a file in the working directory
when it is loaded."""

import os
import shutil
import subprocess
import sys
import tempfile

MARKER_FILE = "common-marker-loaded.txt"


def main():
    split = sys.argv.index("--")
    varns_roll, plugin, common, marker, failing_init = sys.argv[1:split]
    command = sys.argv[split + 1:]
    failures = []

    with tempfile.TemporaryDirectory() as root:
        def folder(name, files):
            path = os.path.join(root, name)
            os.makedirs(path)
            for source, target in files:
                if source is None:
                    open(os.path.join(path, target), "wb").close()
                else:
                    shutil.copy(source, os.path.join(path, target))
            return path

        bin_dir = folder("bin", [(varns_roll, "varns-roll.exe")])
        work = folder("work", [(marker, "Common.dll")])
        folder("nocommon", [(plugin, "varnsgen.dll")])
        folder("empty", [(None, "varnsgen.dll")])
        folder("日本", [(plugin, "varnsgen.dll"), (common, "Common.dll")])
        folder("marked", [(plugin, "varnsgen.dll"), (marker, "Common.dll")])
        folder("init", [(failing_init, "varnsgen.dll")])

        def roll(plugin_path, *args):
            marker_file = os.path.join(work, MARKER_FILE)
            if os.path.exists(marker_file):
                os.remove(marker_file)
            result = subprocess.run(
                command + [os.path.join(bin_dir, "varns-roll.exe"), "human", "--plugin",
                           plugin_path, *args],
                cwd=work, capture_output=True, timeout=120)
            return (result.returncode, result.stdout.decode("utf-8", "replace"),
                    result.stderr.decode("utf-8", "replace"), os.path.exists(marker_file))

        def refused(case, plugin_path, named):
            status, out, err, marked = roll(plugin_path)
            problems = []
            if status != 1:
                problems.append(f"status {status}")
            if out:
                problems.append(f"printed {out!r}")
            lines = err.splitlines()
            if len(lines) != 1 or not lines[0].startswith("varns-roll: cannot load the plug-in "):
                problems.append(f"not one line of refusal: {err!r}")
            for name in named:
                if name not in err:
                    problems.append(f"does not name {name}: {err!r}")
            if "%1" in err:
                problems.append(f"an insert left in: {err!r}")
            if marked:
                problems.append("the working directory's Common.dll was loaded")
            failures.extend(f"{case}: {p}" for p in problems)
            print(f"{case}: {err.strip()}")

        # The plug-in's folder has no Common.dll: the working directory's is not taken, and the
        # message names the one that is missing.
        refused("no Common beside", "../nocommon/varnsgen.dll",
                ["../nocommon/varnsgen.dll", "Common.dll"])
        refused("empty file", "../empty/varnsgen.dll", ["../empty/varnsgen.dll"])
        refused("entry function fails", "../init/varnsgen.dll", ["initialisation failed"])
        refused("no such file", "../日本/none.dll", ["../日本/none.dll"])

        # The same marker beside the plug-in is loaded: it would show if it were taken.
        status, _, err, marked = roll("../marked/varnsgen.dll")
        if status != 0 or not marked:
            failures.append(f"a Common.dll beside the plug-in: status {status}, marker "
                            f"{'left' if marked else 'not left'}: {err!r}")

        # A path outside the ANSI code page, given relative and absolute.
        for path in ["../日本/varnsgen.dll",
                     "Z:" + os.path.join(root, "日本", "varnsgen.dll").replace("/", "\\")]:
            status, out, err, marked = roll(path, "--json")
            if status != 0 or '"generator":"human"' not in out.replace(" ", "") or marked:
                failures.append(f"{path}: status {status}, out {out!r}, err {err!r}")

        # An output file outside the ANSI code page appears whole, with no temporary file left.
        status, out, err, _ = roll("../日本/varnsgen.dll", "--json", "-o", "../日本/人物.json")
        written = os.path.join(root, "日本", "人物.json")
        if status != 0 or out or not os.path.exists(written):
            failures.append(f"-o ../日本/人物.json: status {status}, out {out!r}, err {err!r}")
        else:
            with open(written, encoding="utf-8") as f:
                if '"generator":"human"' not in f.read().replace(" ", ""):
                    failures.append("-o ../日本/人物.json: not the character")
            left = [n for n in os.listdir(os.path.join(root, "日本")) if ".tmp-" in n]
            if left:
                failures.append(f"-o ../日本/人物.json left {left}")

    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("varns-roll.exe loads the plug-in from its folder only and names what is missing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
