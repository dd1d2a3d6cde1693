#!/usr/bin/env python3
"""Runs varns-roll.exe under wine and checks that it prints a monster's character sheet and,
with --json, one valid JSON object per monster.

  roll_check.py run COMMAND...          COMMAND runs varns-roll.exe (wine and its environment)
  roll_check.py expected DIR COMMAND... COMMAND prints the committed output of each case in
                                        DIR/cases.txt (made by the native build), byte for byte,
                                        and writes it with -o over an existing file
  roll_check.py faults PLUGIN HOSTILE RUNTIME COMMAND...
                                        a closed pipe stops the run at once with status 1 (so
                                        COMMAND must run wine directly, its output unbuffered);
                                        in a folder with copies of varns-roll.exe, PLUGIN, the
                                        runtime DLLs of RUNTIME and the hostile rules library
                                        HOSTILE as Common.dll, a throw ends the run with
                                        status 1 (std::bad_alloc: 3) and whole JSON lines
  roll_check.py output COMMAND...       -o with what can stand at its target: NUL and "-" are
                                        written to, never made; a device node and a FIFO
                                        (made here) are written in place; a read-only file, a
                                        folder, a missing folder and a name too long are
                                        refused before anything rolls; a file of two names is
                                        rewritten in place; a replaced file keeps its attributes;
                                        a symbolic link is followed and stays a link
  roll_check.py endings COMMAND...      Ctrl-C ends a run with STATUS_CONTROL_C_EXIT (COMMAND
                                        must run wine directly, to get the signal); a file of
                                        two names on a full disk gets its old text back; one
                                        run at a time rewrites a file of two names (a second
                                        waits for the first's lock, which wine keeps as a POSIX
                                        lock, and gives up after 10 s)
  roll_check.py package CPACK ZIPDIR WINE PREFIX OBJDUMP
                                        makes the zip with CPack, unpacks it into a fresh folder,
                                        checks its files (stripped binaries, licence notices
                                        beside the runtime DLLs) and runs that folder's
                                        varns-roll.exe, with nothing else on the DLL search
                                        path"""

import glob
import json
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import zipfile

MONSTER_TITLE = "The Varns Creator Random Intelligent Supernatural Demon"


def run(command, env=None):
    result = subprocess.run(command, capture_output=True, timeout=120, env=env)
    if result.returncode != 0:
        sys.exit(f"{command} exited with {result.returncode}:\n"
                 f"{result.stderr.decode(errors='replace')}")
    return result.stdout.decode("utf-8")


def check_roll(command, env=None):
    sheet = run(command + ["monster"], env)
    failures = []
    if "Notes (" not in sheet or "Type:" not in sheet or MONSTER_TITLE not in sheet:
        failures.append("the sheet has no notes with the monster's Type note:\n" + sheet)
    if "Speed" not in sheet or "Sinew" not in sheet:
        failures.append("the sheet shows no attributes:\n" + sheet)

    lines = run(command + ["monster", "--json", "-n", "3"], env).splitlines()
    if len(lines) != 3:
        failures.append(f"--json -n 3 printed {len(lines)} lines")
    for line in lines:
        try:
            character = json.loads(line)
        except json.JSONDecodeError as error:
            failures.append(f"not JSON ({error}): {line!r}")
            continue
        notes = character.get("notes")
        if character.get("generator") != "monster" or not notes:
            failures.append(f"not a monster with notes: {line!r}")
        elif notes[0] != {"title": "Type", "text": MONSTER_TITLE}:
            failures.append(f"first note is {notes[0]}")
        if len(character.get("attributes", [])) != 8:
            failures.append(f"not eight attributes: {line!r}")
    return failures


def check_expected(directory, command):
    failures = []
    with open(os.path.join(directory, "cases.txt"), encoding="utf-8") as cases:
        for line in cases:
            if not line.strip() or line.startswith("#"):
                continue
            name, *args = line.split()
            with open(os.path.join(directory, name), "rb") as expected:
                want = expected.read()
            got = subprocess.run(command + args, capture_output=True, timeout=120).stdout
            if got != want:
                failures.append(f"{' '.join(args)} does not print {name} "
                                f"({len(got)} bytes, not {len(want)})")
            # The same bytes through -o, over a file that is there already.
            with tempfile.TemporaryDirectory() as folder:
                path = os.path.join(folder, name)
                with open(path, "wb") as old:
                    old.write(b"old")
                subprocess.run(command + args + ["-o", "Z:" + path], capture_output=True,
                               timeout=120)
                with open(path, "rb") as written:
                    if written.read() != want:
                        failures.append(f"{' '.join(args)} -o does not write {name}")
                if os.listdir(folder) != [name]:
                    failures.append(f"-o left {os.listdir(folder)}")
    return failures


def check_output(command):
    failures = []
    roll = ["predator", "--seed", "11", "-n", "3", "--json"]
    want = subprocess.run(command + roll, capture_output=True, timeout=120).stdout

    def run_to(target, cwd, extra=()):
        return subprocess.run(command + roll + list(extra) + ["-o", target], cwd=cwd,
                              capture_output=True, timeout=120)

    with tempfile.TemporaryDirectory() as folder:
        for target in ("NUL", "nul"):
            result = run_to(target, folder)
            if result.returncode != 0 or result.stderr:
                failures.append(f"-o {target}: status {result.returncode}, {result.stderr!r}")
        dash = run_to("-", folder)
        if dash.returncode != 0 or dash.stdout != want:
            failures.append(f"-o - does not print the run ({dash.returncode}, {dash.stderr!r})")
        if os.listdir(folder):
            failures.append(f"-o NUL or -o - made {os.listdir(folder)}")

    # Nodes and FIFOs made here (never the system's /dev): Windows sees a character device and
    # a pipe, written in place.
    with tempfile.TemporaryDirectory() as folder:
        node = os.path.join(folder, "null")
        try:
            os.mknod(node, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        except OSError as error:
            print(f"skipped the device node case: cannot make one here ({error})")
        else:
            result = run_to("Z:" + node, folder)
            if result.returncode != 0 or not stat.S_ISCHR(os.lstat(node).st_mode):
                failures.append(f"-o a device node: status {result.returncode}, "
                                f"{result.stderr!r}, now {oct(os.lstat(node).st_mode)}")
        fifo = os.path.join(folder, "fifo")
        os.mkfifo(fifo)
        roll_run = subprocess.Popen(command + roll + ["-o", "Z:" + fifo], stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE)
        with open(fifo, "rb") as reader:
            got = reader.read()
        status = roll_run.wait(timeout=120)
        if status != 0 or got != want or not stat.S_ISFIFO(os.lstat(fifo).st_mode):
            failures.append(f"-o a FIFO: status {status}, {len(got)} bytes read, not {len(want)}")

    with tempfile.TemporaryDirectory() as folder:
        read_only = os.path.join(folder, "read-only")
        with open(read_only, "wb") as old:
            old.write(b"old")
        os.chmod(read_only, 0o444)
        os.mkdir(os.path.join(folder, "folder"))
        # The plug-in named does not exist: a refusal must come before it is even loaded.
        no_plugin = ["--plugin", "Z:" + os.path.join(folder, "none.dll")]
        for target, why in ((read_only, "Permission denied"),
                            (os.path.join(folder, "folder"), "Is a directory"),
                            (os.path.join(folder, "missing", "out.json"), "No such file"),
                            (os.path.join(folder, "n" * 300), "too long")):
            result = run_to("Z:" + target, folder, no_plugin)
            error = result.stderr.decode(errors="replace")
            if result.returncode != 1 or why not in error or "plug-in" in error:
                failures.append(f"-o {target}: status {result.returncode}, {error!r}")
        with open(read_only, "rb") as kept:
            if kept.read() != b"old":
                failures.append("a refused read-only file was changed")

        first = os.path.join(folder, "first")
        second = os.path.join(folder, "second")
        with open(first, "wb") as old:
            old.write(b"x" * 100000)
        os.link(first, second)
        result = run_to("Z:" + first, folder)
        with open(second, "rb") as other:
            if result.returncode != 0 or other.read() != want or os.stat(first).st_nlink != 2:
                failures.append(f"-o a file of two names: status {result.returncode}, "
                                f"{result.stderr!r}")
        # The rules file is no output, by any of its names.
        rules = os.path.join(folder, "rules.toml")
        with open(rules, "wb") as out:
            out.write(subprocess.run(command + ["--print-rules"], capture_output=True,
                                     timeout=120).stdout)
        os.link(rules, os.path.join(folder, "rules-link.toml"))
        with open(rules, "rb") as kept:
            before = kept.read()
        for name in ("rules.toml", "rules-link.toml"):
            result = run_to("Z:" + os.path.join(folder, name), folder,
                            ["--rules", "Z:" + rules])
            with open(rules, "rb") as kept:
                if result.returncode != 2 or b"is the rules file" not in result.stderr or \
                        kept.read() != before:
                    failures.append(f"-o {name} with --rules rules.toml: status "
                                    f"{result.returncode}, {result.stderr!r}")
        os.remove(rules)
        os.remove(os.path.join(folder, "rules-link.toml"))

        # A symbolic link is followed to the file it names, whatever wine reports of it: that
        # file is replaced and the link stays a link.
        os.mkdir(os.path.join(folder, "real"))
        real = os.path.join(folder, "real", "t")
        with open(real, "wb") as old:
            old.write(b"precious")
        link = os.path.join(folder, "link")
        os.symlink(os.path.join("real", "t"), link)
        result = run_to("Z:" + link, folder)
        with open(real, "rb") as written:
            if result.returncode != 0 or written.read() != want or not os.path.islink(link):
                failures.append(f"-o a symbolic link: status {result.returncode}, "
                                f"{result.stderr!r}, link kept: {os.path.islink(link)}")
        if os.listdir(os.path.join(folder, "real")) != ["t"]:
            failures.append(f"-o a link left {os.listdir(os.path.join(folder, 'real'))}")
        os.remove(link)
        shutil.rmtree(os.path.join(folder, "real"))

        # A hidden file stays hidden (wine keeps the attribute beside the file).
        hidden = os.path.join(folder, "hidden")
        with open(hidden, "wb") as old:
            old.write(b"old")
        attrib = command[:-1] + ["cmd", "/c", "attrib"]
        subprocess.run(attrib + ["+h", "Z:" + hidden], capture_output=True, timeout=120)
        result = run_to("Z:" + hidden, folder)
        shown = subprocess.run(attrib + ["Z:" + hidden], capture_output=True, timeout=120)
        flags = shown.stdout.decode(errors="replace").split("Z:")[0]
        if result.returncode != 0 or "H" not in flags:
            failures.append(f"-o a hidden file: status {result.returncode}, attributes {flags!r}")
        with open(hidden, "rb") as written:
            if written.read() != want:
                failures.append("-o a hidden file did not write it")
        left = sorted(os.listdir(folder))
        if left != ["first", "folder", "hidden", "read-only", "second"]:
            failures.append(f"-o left {left}")
    return failures


# What a Windows program that Ctrl-C ends gets as its status (wine passes its low byte on).
STATUS_CONTROL_C_EXIT = 0xC000013A


def check_one_writer(command):
    """Two runs onto a file of two names at once take turns: held back together by a lock that
    this script holds (wine keeps a file's locks as POSIX locks, which this script's lockf takes
    part in) and then let go, they roll side by side and copy one after the other, so the file
    ends as one run's whole output. A lock held past 10 s fails the run with status 1, the file
    as it was."""
    import fcntl
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        first = os.path.join(folder, "first")
        with open(first, "wb") as old:
            old.write(b"old")
        os.link(first, os.path.join(folder, "second"))
        runs = {}
        for seed in ("1", "2"):
            alone = os.path.join(folder, "alone-" + seed)
            roll = ["-n", "50000", "--seed", seed, "--json", "-o"]
            subprocess.run(command + roll + ["Z:" + alone], capture_output=True, timeout=300)
            with open(alone, "rb") as whole:
                runs[seed] = (roll, whole.read())
        with open(first, "rb+") as held:
            fcntl.lockf(held, fcntl.LOCK_EX)
            started = [subprocess.Popen(command + roll + ["Z:" + first],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                       for roll, _ in runs.values()]
            time.sleep(2)
            waiting = [run.poll() is None for run in started]
        statuses = [run.wait(timeout=300) for run in started]
        with open(os.path.join(folder, "second"), "rb") as got:
            text = got.read()
        if not all(waiting) or statuses != [0, 0] or text not in [want for _, want in
                                                                   runs.values()]:
            failures.append(f"two runs onto a file of two names: waiting {waiting}, statuses "
                            f"{statuses}, {len(text)} bytes, neither run's whole output")

        with open(first, "wb") as old:
            old.write(b"old")
        with open(first, "rb+") as held:
            fcntl.lockf(held, fcntl.LOCK_EX)
            start = time.monotonic()
            refused = subprocess.run(command + ["-n", "10", "--json", "-o", "Z:" + first],
                                     capture_output=True, timeout=300)
            waited = time.monotonic() - start
        with open(first, "rb") as kept:
            text = kept.read()
        if refused.returncode != 1 or b"another run is writing it" not in refused.stderr or \
                waited < 9 or text != b"old":
            failures.append(f"a file locked past the wait: status {refused.returncode} after "
                            f"{waited:.1f} s, {refused.stderr!r}, {len(text)} bytes")
    return failures


def check_endings(command):
    """Ctrl-C (wine turns SIGINT into the console event) ends a run with STATUS_CONTROL_C_EXIT,
    whether it writes to a pipe or to -o FILE (whose temporary file goes, FILE kept), and waits
    for the end of a copy into a file of two names; such a file on a full disk (a 1 MiB tmpfs
    mounted here, as root) gets its old text back."""
    failures = []
    big = ["monster", "-n", "2000000", "--format", "csv"]
    want_status = STATUS_CONTROL_C_EXIT & 0xFF

    def interrupt(run, ready):
        deadline = time.monotonic() + 60
        while not ready() and run.poll() is None and time.monotonic() < deadline:
            time.sleep(0.001)
        run.send_signal(signal.SIGINT)
        try:
            return run.wait(timeout=60)
        except subprocess.TimeoutExpired:
            run.kill()
            return run.wait()

    with tempfile.TemporaryDirectory() as folder:
        target = os.path.join(folder, "t2")
        with open(target, "wb") as old:
            old.write(b"old")
        run = subprocess.Popen(command + big + ["-o", "Z:" + target], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        status = interrupt(run, lambda: len(os.listdir(folder)) > 1)
        # Wine unlinks a file marked for deletion when its server closes the ended process's
        # handles, which may come a moment after the process is gone.
        deadline = time.monotonic() + 10
        while os.listdir(folder) != ["t2"] and time.monotonic() < deadline:
            time.sleep(0.01)
        with open(target, "rb") as kept:
            if status != want_status or kept.read() != b"old" or os.listdir(folder) != ["t2"]:
                failures.append(f"Ctrl-C with -o: status {status}, not {want_status}; "
                                f"left {os.listdir(folder)}")

    run = subprocess.Popen(command + big, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    run.stdout.read(4096)
    status = interrupt(run, lambda: True)
    run.stdout.close()
    if status != want_status:
        failures.append(f"Ctrl-C to standard output: status {status}, not {want_status}")

    # Ctrl-C while the new text is copied into a file of two names acts once the copy is over:
    # the file holds the whole new text, never a part.
    with tempfile.TemporaryDirectory() as folder:
        first = os.path.join(folder, "first")
        whole = os.path.join(folder, "whole")
        roll = ["-n", "100000", "--seed", "3", "--json", "-o"]
        subprocess.run(command + roll + ["Z:" + whole], capture_output=True, timeout=300)
        with open(first, "wb") as old:
            old.write(b"old")
        os.link(first, os.path.join(folder, "second"))
        run = subprocess.Popen(command + roll + ["Z:" + first], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        status = interrupt(run, lambda: os.stat(first).st_size != 3)
        with open(os.path.join(folder, "second"), "rb") as got, open(whole, "rb") as want:
            if status != want_status or got.read() != want.read():
                failures.append(f"Ctrl-C during the copy into a file of two names: status "
                                f"{status}, {os.stat(first).st_size} bytes of "
                                f"{os.stat(whole).st_size}")

    failures += check_one_writer(command)

    with tempfile.TemporaryDirectory() as folder:
        disk = os.path.join(folder, "disk")
        os.mkdir(disk)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", disk],
                                 capture_output=True)
        if mounted.returncode != 0:
            print("skipped the full disk case: cannot mount a tmpfs here (needs root): "
                  + mounted.stderr.decode(errors="replace").strip())
            return failures
        try:
            first = os.path.join(disk, "first")
            old_text = bytes((i * 2654435761 >> 13) & 0xFF for i in range(100000))
            with open(first, "wb") as old:
                old.write(old_text)
            os.link(first, os.path.join(disk, "second"))
            # About 625 kB: its unnamed copy fits beside the file, the file's new text not.
            result = subprocess.run(command + ["-n", "600", "--seed", "1", "--json", "-o",
                                               "Z:" + first], capture_output=True, timeout=120)
            error = result.stderr.decode(errors="replace")
            with open(os.path.join(disk, "second"), "rb") as kept:
                whole = kept.read() == old_text
            if result.returncode != 1 or not whole or "old text was written back" not in error:
                failures.append(f"-o a file of two names on a full disk: status "
                                f"{result.returncode}, old text whole: {whole}, {error!r}")
            if sorted(os.listdir(disk)) != ["first", "second"]:
                failures.append(f"the full disk holds {sorted(os.listdir(disk))}")
        finally:
            subprocess.run(["umount", "-l", disk])
    return failures


def check_faults(plugin, hostile, runtime, command):
    failures = []
    # A reader that leaves: the next write fails and the run stops, far short of a million.
    run_all = subprocess.Popen(command + ["-n", "1000000", "--json"], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    run_all.stdout.read(1)
    run_all.stdout.close()
    try:
        status = run_all.wait(timeout=60)
        error = run_all.stderr.read().decode(errors="replace")
        if status != 1 or "standard output" not in error:
            failures.append(f"a closed pipe: status {status}, {error!r}")
    except subprocess.TimeoutExpired:
        run_all.kill()
        failures.append("a closed pipe did not stop the run")

    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(command[-1], os.path.join(folder, "varns-roll.exe"))
        shutil.copy(plugin, os.path.join(folder, "varnsgen.dll"))
        shutil.copy(hostile, os.path.join(folder, "Common.dll"))
        for dll in glob.glob(os.path.join(runtime, "*.dll")):
            shutil.copy(dll, folder)
        for extra, status, message in (({}, 1, "the hostile table ran dry"),
                                       ({"HOSTILE_THROW_BAD_ALLOC": "1"}, 3, "out of memory")):
            env = dict(os.environ, HOSTILE_THROW_AFTER="2000", **extra)
            result = subprocess.run(command[:-1] + [os.path.join(folder, "varns-roll.exe"),
                                                    "predator", "-n", "1000", "--json"],
                                    capture_output=True, timeout=120, env=env)
            error = result.stderr.decode(errors="replace")
            if result.returncode != status or message not in error:
                failures.append(f"a throwing rules library: status {result.returncode}, "
                                f"{error!r}, not {status} and {message!r}")
            lines = result.stdout.decode("utf-8").splitlines()
            if not 0 < len(lines) < 1000:
                failures.append(f"a throwing rules library left {len(lines)} lines")
            for number, line in enumerate(lines, 1):
                try:
                    if json.loads(line)["index"] != number:
                        failures.append(f"line {number} is not character #{number}")
                except (json.JSONDecodeError, KeyError) as error:
                    failures.append(f"line {number} is not a whole character ({error}): {line!r}")
    return failures


def has_symbols(objdump, path):
    """True when the PE file still carries a symbol table or debug sections."""
    headers = run([objdump, "-h", path])
    symbols = run([objdump, "-t", path])
    return ".debug_" in headers or "[  0]" in symbols


def check_package(cpack, build_dir, wine, prefix, objdump):
    for old in glob.glob(os.path.join(build_dir, "varnsgen-*.zip")):
        os.remove(old)
    run([cpack, "-G", "ZIP", "--config", os.path.join(build_dir, "CPackConfig.cmake"),
         "-B", build_dir])
    archives = glob.glob(os.path.join(build_dir, "varnsgen-*.zip"))
    if len(archives) != 1:
        return [f"CPack made {archives}, not one zip"]
    with tempfile.TemporaryDirectory() as unpacked:
        with zipfile.ZipFile(archives[0]) as archive:
            archive.extractall(unpacked)
        folders = os.listdir(unpacked)
        if len(folders) != 1:
            return [f"the zip does not unpack into one folder: {folders}"]
        folder = os.path.join(unpacked, folders[0])
        files = set()
        for root, _, names in os.walk(folder):
            files.update(os.path.relpath(os.path.join(root, name), folder).replace(os.sep, "/")
                         for name in names)
        expected = {"varnsgen.dll", "Common.dll", "varns-roll.exe", "README.md", "LICENSE",
                    "libgcc_s_dw2-1.dll", "libstdc++-6.dll", "libwinpthread-1.dll",
                    "RUNTIME-LICENSES.txt", "COPYING3.txt", "COPYING.RUNTIME.txt",
                    "libwinpthread-COPYING.txt",
                    "include/varnsgen/record.h", "include/varnsgen/varnsgen.h",
                    "include/varnsgen/common.h", "include/varnsgen/version.h",
                    "lib/libCommon-imports.a",
                    "lib/cmake/varnsgen/varnsgenConfig.cmake",
                    "lib/cmake/varnsgen/varnsgenConfigVersion.cmake",
                    "lib/cmake/varnsgen/varnsgenTargets.cmake", "lib/pkgconfig/varnsgen.pc"}
        # The page without a server, where the build could make it (emscripten installed).
        if os.path.exists(os.path.join(build_dir, "page", "varns-roll.html")):
            expected.add("varns-roll.html")
        if files != expected:
            return [f"the folder lacks {sorted(expected - files)}, "
                    f"has besides {sorted(files - expected)}"]
        unstripped = [name for name in sorted(files) if name.endswith((".dll", ".exe"))
                      and has_symbols(objdump, os.path.join(folder, name))]
        if unstripped:
            return [f"not stripped: {unstripped}"]
        notice = open(os.path.join(folder, "COPYING.RUNTIME.txt")).read()
        if "GCC RUNTIME LIBRARY EXCEPTION" not in notice:
            return ["COPYING.RUNTIME.txt does not hold the GCC Runtime Library Exception"]
        env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
        env.pop("WINEPATH", None)
        return check_roll([wine, os.path.join(folder, "varns-roll.exe")], env)


def main():
    if sys.argv[1] == "run":
        failures = check_roll(sys.argv[2:])
    elif sys.argv[1] == "expected":
        failures = check_expected(sys.argv[2], sys.argv[3:])
    elif sys.argv[1] == "output":
        failures = check_output(sys.argv[2:])
    elif sys.argv[1] == "endings":
        failures = check_endings(sys.argv[2:])
    elif sys.argv[1] == "faults":
        failures = check_faults(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
    else:
        failures = check_package(*sys.argv[2:7])
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("varns-roll.exe passes the", sys.argv[1], "checks")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
