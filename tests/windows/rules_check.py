#!/usr/bin/env python3
"""varns-roll.exe with a rules file under wine, the file given by a path that is not ASCII (so
it reaches the program as UTF-16): the printed built-in rules give the same sheet back, an
edited label and row show, a bad file gives status 2, and in a folder where Common.dll is a
rules library without varnsgen_common_take_tables, labels work and tables give status 2.

  rules_check.py PLUGIN OTHER_COMMON RUNTIME COMMAND...
      COMMAND runs varns-roll.exe (wine and its environment); OTHER_COMMON is that library"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

# The environment under which wine reads a UTF-8 argument as the characters it spells.
ENV = dict(os.environ, LC_ALL="C.UTF-8")


def run(command):
    result = subprocess.run(command, capture_output=True, timeout=120, env=ENV)
    return result.returncode, result.stdout.decode("utf-8", errors="replace"), \
        result.stderr.decode("utf-8", errors="replace")


def without_rules(out):
    out = re.sub(r"\nrules\s+mine\.toml\s+[0-9a-f]{12}\r?\n", "\n", out)
    return re.sub(r"\n=+\r?\n", "\n=\n", out)


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    plugin, other_common, runtime = sys.argv[1:4]
    command = sys.argv[4:]
    failures = []

    def check(condition, message):
        if not condition:
            failures.append(message)

    with tempfile.TemporaryDirectory() as top:
        folder = os.path.join(top, "r\u00e8gles-\u03a9")
        os.mkdir(folder)
        path = os.path.join(folder, "mine.toml")
        windows_path = "Z:" + path.replace("/", "\\")

        status, printed, error = run(command + ["--print-rules"])
        check(status == 0 and "[tables.damage]" in printed, f"--print-rules: {status} {error}")
        write(path, printed)
        _, plain, _ = run(command + ["--seed", "7", "-n", "10"])
        status, ruled, error = run(command + ["--seed", "7", "-n", "10", "--rules", windows_path])
        check(status == 0, f"--rules with the printed rules: status {status}, {error}")
        check("rules mine.toml" in ruled, "the sheet does not name the rules file")
        check(without_rules(ruled) == without_rules(plain),
              "the printed rules do not give the same sheet back")

        edited = printed.replace('speed = "Speed"', 'speed = "Swiftness"').replace(
            '"2d4MD: Claws- Hooked and black"', '"2d4MD: Claws- Glass-edged"')
        write(path, edited)
        status, sheet, error = run(command + ["--seed", "7", "--rules", windows_path])
        # "Speed" stays only in the names of the bonuses that come from it.
        check(status == 0 and "Swiftness" in sheet
              and re.sub(r"Speed bonus", "", sheet).find("Speed") < 0,
              f"the edited label: status {status}, {error}\n{sheet}")
        status, predators, error = run(command + ["predator", "-n", "60", "--json", "--rules",
                                                  windows_path])
        check(status == 0 and "Glass-edged" in predators and "Hooked and black" not in predators,
              f"the edited row: status {status}, {error}")

        write(path, '[tables.magic]\ntitle = "M"\nrows = ["a", "b"]\n')
        status, out, error = run(command + ["--rules", windows_path])
        check(status == 2 and out == "" and "has 2 different texts" in error
              and "mine.toml:3:8:" in error, f"a bad file: status {status}, {error!r}")

        # Counted as it is read, and a file that cannot be read says why.
        write(path, "# " + "x" * (1 << 20) + "\n")
        status, out, error = run(command + ["--rules", windows_path])
        check(status == 2 and out == "" and "longer than 1048576 bytes" in error,
              f"a file past the limit: status {status}, {error!r}")
        status, out, error = run(command + ["--rules", "Z:" + folder])
        check(status == 2 and "cannot read the rules file: Is a directory" in error,
              f"a folder as the rules file: status {status}, {error!r}")

        other = os.path.join(top, "other")
        os.mkdir(other)
        shutil.copy(command[-1], os.path.join(other, "varns-roll.exe"))
        shutil.copy(plugin, os.path.join(other, "varnsgen.dll"))
        shutil.copy(other_common, os.path.join(other, "Common.dll"))
        for dll in glob.glob(os.path.join(runtime, "*.dll")):
            shutil.copy(dll, other)
        other_command = command[:-1] + [os.path.join(other, "varns-roll.exe")]
        write(path, '[labels]\nspeed = "Pace"\n')
        status, out, error = run(other_command + ["--rules", windows_path])
        check(status == 0 and "Pace" in out, f"labels with another Common: {status}, {error!r}")
        write(path, '[tables.food]\ntitle = "F"\nrows = ["Moss"]\n')
        status, out, error = run(other_command + ["--rules", windows_path])
        check(status == 2 and "takes no tables" in error,
              f"tables with another Common: status {status}, {error!r}")

    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("varns-roll.exe passes the rules checks")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
