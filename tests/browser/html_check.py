#!/usr/bin/env python3
"""Every HTML page varns-roll writes or serves, checked by the Nu Html Checker: the cards of
every kind (with a rules file's labels, with bonus inputs, with a hostile rules library's texts),
the summary of every kind, and serve's form, cards, summary and error pages (400, 404, and 500
from a roll that failed) fetched from a running server; or, with --page, varns-roll.html alone.
Any error fails; warnings are not errors.

  html_check.py --varns-roll BIN --out DIR [--jar VNU_JAR] [--plugin SO --hostile-common SO]
                [--rules TOML]
  html_check.py --page varns-roll.html --out DIR [--jar VNU_JAR]   the page alone

The checker is vnu.jar (npm's vnu-jar, which tools/setup.sh puts in its cache folder) run by
Java. Without either the test is skipped (status 77), except where VARNSGEN_FULL_TESTS is set
(tools/test.sh sets it): then it fails, so that a full run never passes without the check."""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import urllib.error
import urllib.request

from browser_support import SKIPPED, check, hostile_plugin, report, start_server

# The version tools/setup.sh installs.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                       "vnu-jar.version"), encoding="utf-8") as version_file:
    VNU_VERSION = version_file.read().strip()


def default_jar():
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(cache, "varnsgen", f"vnu-jar-{VNU_VERSION}", "node_modules", "vnu-jar",
                        "build", "dist", "vnu.jar")


def cannot_run(reason):
    if os.environ.get("VARNSGEN_FULL_TESTS"):
        print(f"FAILED: {reason}; tools/setup.sh installs it")
        sys.exit(1)
    print(f"SKIPPED: {reason} (tools/setup.sh installs it)")
    sys.exit(SKIPPED)


def roll(varns_roll, path, *args, env=None):
    result = subprocess.run([varns_roll, *args, "--format", "html", "-o", path],
                            capture_output=True, env=env, timeout=300)
    check(result.returncode == 0,
          f"{args}: status {result.returncode}: {result.stderr.decode(errors='replace')}")


def written_pages(args, folder, hostile):
    """The pages varns-roll writes: cards and summaries, and with `hostile` (the plug-in beside
    a hostile rules library) its cards."""
    cases = {
        "cards-human": ["human", "-n", "6", "--seed", "3"],
        "cards-predator": ["predator", "-n", "6", "--seed", "3"],
        "cards-monster": ["monster", "-n", "60", "--seed", "3"],  # every class
        "cards-inputs": ["monster", "-n", "2", "--seed", "4", "--bonus-a", "3", "--bonus-b", "-1"],
        "cards-poker": ["monster", "-n", "4", "--seed", "3", "--card", "poker"],
        "cards-index3x5": ["human", "-n", "5", "--seed", "3", "--card", "index3x5", "--paper",
                           "letter"],
        "cards-index4x6": ["predator", "-n", "3", "--seed", "3", "--card", "index4x6"],
        "cards-letter": ["human", "-n", "3", "--seed", "3", "--paper", "letter"],
        "summary-human": ["human", "--stats", "-n", "200", "--seed", "3"],
        "summary-predator": ["predator", "--stats", "-n", "200", "--seed", "3"],
        "summary-monster": ["monster", "--stats", "-n", "500", "--seed", "3"],
        "summary-class": ["monster", "--stats", "-n", "100", "--seed", "3", "--class", "mage"],
    }
    if args.rules:
        cases["cards-rules"] = ["monster", "-n", "10", "--seed", "5", "--rules", args.rules]
        cases["summary-rules"] = ["monster", "--stats", "-n", "100", "--rules", args.rules]
    for name, case in cases.items():
        roll(args.varns_roll, os.path.join(folder, name + ".html"), *case)
    # The printed rules with every label given: a note without text becomes a space to fill.
    printed = subprocess.run([args.varns_roll, "--print-rules"], capture_output=True, check=True)
    labels = os.path.join(folder, "labels.toml")
    with open(labels, "wb") as out:
        out.write(printed.stdout)
    roll(args.varns_roll, os.path.join(folder, "cards-labels.html"), "monster", "-n", "8",
         "--seed", "6", "--rules", labels)
    if hostile:
        for kind in ("predator", "monster"):
            roll(args.varns_roll, os.path.join(folder, f"cards-hostile-{kind}.html"), kind, "-n",
                 "5", "--seed", "2", "--plugin", hostile)


def fetch(url):
    """The status and body of a GET, whatever the status."""
    try:
        with urllib.request.urlopen(url, timeout=120) as response:
            return response.status, response.headers.get_content_type(), response.read()
    except urllib.error.HTTPError as error:
        return error.code, error.headers.get_content_type(), error.read()


def serve(varns_roll, folder, targets, *options, env=None):
    """Starts serve with `options`, fetches each target (name: (path, status)) and keeps each
    HTML answer as a file."""
    server, url, line = start_server(varns_roll, *options, env=env)
    try:
        if url is None:
            check(False, f"serve printed {line!r}, not its URL")
            return
        base = url.rstrip("/")
        for name, (target, status) in targets.items():
            got, kind, body = fetch(base + target)
            if not check(got == status and kind == "text/html",
                         f"{target}: {got} {kind}, not {status} text/html"):
                continue
            with open(os.path.join(folder, name + ".html"), "wb") as out:
                out.write(body)
    finally:
        server.terminate()
        server.wait(timeout=30)


def served_pages(args, folder, hostile):
    """serve's pages, fetched from a running server: the form, cards, summary and error pages,
    and with `hostile` (the plug-in beside a hostile rules library) its cards and the page of a
    roll that failed."""
    serve(args.varns_roll, folder, {
        "serve-form": ("/", 200),
        "serve-cards": ("/roll?kind=monster&n=4&seed=7", 200),
        "serve-cards-human": ("/roll?kind=human&n=2&seed=7", 200),
        "serve-cards-poker": ("/roll?kind=monster&n=2&seed=7&card=poker&paper=letter", 200),
        "serve-bad-card": ("/roll?kind=monster&n=2&seed=7&card=tarot", 400),
        "serve-set": ("/roll?kind=monster&n=2&seed=7&keep=human:1:1+predator:2:3", 200),
        "serve-summary": ("/stats?kind=monster&n=300&seed=7", 200),
        "serve-table": ("/table?name=human_manner&n=5&seed=7", 200),
        "serve-bad-table": ("/table?name=weaknes&n=2&seed=7", 400),
        "serve-not-found": ("/nowhere", 404),
        "serve-bad-query": ("/roll?kind=dragon&n=1&seed=1", 400),
        "serve-bad-number": ("/roll?n=0&seed=1", 400),
        "serve-bad-bytes": ("/roll?%FF%FE=1", 400),
        "serve-bad-escape": ("/?kind=%1B%5B31m", 400),
        "serve-not-a-number": ("/roll?n=abc&seed=1", 400),
        "serve-bad-bidi": ("/stats?n=%E2%80%AE1&seed=%C2%85%EF%BF%BF", 400),
    })
    if hostile:
        serve(args.varns_roll, folder,
              {"serve-cards-hostile": ("/roll?kind=monster&n=3&seed=2", 200)}, "--plugin", hostile)
        serve(args.varns_roll, folder, {"serve-failed": ("/roll?kind=predator&n=50&seed=2", 500)},
              "--plugin", hostile, env=dict(os.environ, HOSTILE_THROW_AFTER="60"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--varns-roll")
    parser.add_argument("--page", help="varns-roll.html, checked in place of varns-roll's pages")
    parser.add_argument("--out", required=True, help="the folder the checked pages stay in")
    parser.add_argument("--jar", default=None)
    parser.add_argument("--plugin")
    parser.add_argument("--hostile-common")
    parser.add_argument("--rules")
    args = parser.parse_args()
    jar = args.jar or os.environ.get("VARNSGEN_VNU_JAR") or default_jar()
    java = shutil.which("java")
    if java is None:
        cannot_run("no Java (Debian's default-jre-headless)")
    if not os.path.isfile(jar):
        cannot_run(f"no Nu Html Checker at {jar} (npm's vnu-jar {VNU_VERSION})")

    folder = os.path.join(args.out, "checked")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    if args.page:
        shutil.copy(args.page, folder)
    else:
        hostile = None
        if args.plugin and args.hostile_common:
            hostile = hostile_plugin(args.plugin, args.hostile_common,
                                     os.path.join(folder, "hostile"))
        written_pages(args, folder, hostile)
        served_pages(args, folder, hostile)
    pages = sorted(glob.glob(os.path.join(folder, "*.html")))
    check(len(pages) >= (1 if args.page else 15), f"only {len(pages)} pages to check")
    result = subprocess.run([java, "-jar", jar, "--errors-only", "--format", "gnu", *pages],
                            capture_output=True, timeout=600)
    messages = (result.stdout + result.stderr).decode(errors="replace").strip()
    check(result.returncode == 0 and not messages,
          f"the Nu Html Checker found errors (status {result.returncode}):\n{messages}")
    return report(f"PASSED: {len(pages)} pages without an error")


if __name__ == "__main__":
    sys.exit(main())
