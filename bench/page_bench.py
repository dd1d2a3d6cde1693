"""varns-roll.html in Chromium (Debian's chromium and chromium-driver, through Selenium): the
file's size, the time from opening it to the first card, a roll of 6 cards in the page, and the
page's roll of a summary against the native varns-roll's, each seed's summary beside the native
run of the same seed. The page rolls a long summary in slices between its frames, so that time
is the wait its user sees; with --module (the page's module script) the same summaries are also
timed in the module alone, loaded by a blank page, as the module's own roll. Given more than one page
(another build's), each is measured in turn in one browser. A benchmark, not a test: it prints
its figures, and each page's row of the table in docs/performance.md.
    page_bench.py --page build/wasm/varns-roll.html --varns-roll build/release/host/varns-roll
                  [--module build/wasm/host/web/varns-module.js]
                  [--page OTHER/varns-roll.html [--module OTHER/...]] [--cpus 8-11]"""
import argparse
import gzip
import os
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "browser"))
import page_test  # noqa: E402  (the browser as the page's test opens it)

# Times the page's answer to the address `target`, in milliseconds: from setting it to the
# answer's page standing in the page (its first change of #page's content). A long run rolls
# in slices, between the page's frames, and shows its page at its end, so the time is the
# whole run's as its user waits for it.
TIME_ANSWER = """
const [target, done] = arguments;
const page = document.getElementById('page');
const started = performance.now();
new MutationObserver((changes, observer) => {
    observer.disconnect();
    done(performance.now() - started);
}).observe(page, {childList: true});
location.hash = target;
"""

KINDS = ("human", "predator", "monster")
SUMMARY = 100000

# The module alone in the browser, loaded by a blank page of its own, as the page loads it: the
# time of each seed's summary, in milliseconds.
MODULE_ROLL = """
const [kind, n, seeds, done] = arguments;
VarnsModule().then((module) => {
    const encoder = new TextEncoder();
    done(seeds.map((seed) => {
        const args = [kind, '--stats', '-n', String(n), '--seed', String(seed), '--format', 'html'];
        const bytes = encoder.encode(args.map((a) => a + '\\0').join(''));
        const at = module._malloc(bytes.length);
        module.HEAPU8.set(bytes, at);
        const started = performance.now();
        const status = module._varns_roll(at, bytes.length);
        const spent = performance.now() - started;
        module._free(at);
        if (status !== 0) throw new Error(module.UTF8ToString(module._varns_messages()));
        return spent;
    }));
});
"""


FIRST_CARD = """
const done = arguments[0];
(function look() {
    if (document.querySelector('#page article.card')) return done(performance.now());
    requestAnimationFrame(look);
})();
"""


def median_answer(driver, targets):
    return statistics.median(driver.execute_async_script(TIME_ANSWER, "#" + t) for t in targets)


def native_ms(varns_roll, kind, n, seed):
    started = time.perf_counter()
    subprocess.run([varns_roll, kind, "--stats", "-n", str(n), "--seed", str(seed), "--format",
                    "html", "-o", os.devnull], check=True)
    return (time.perf_counter() - started) * 1000


def module_ms(driver, folder, module, kind, seeds):
    blank = os.path.join(folder, "module.html")
    with open(blank, "w", encoding="utf-8") as out:
        out.write('<!DOCTYPE html><meta charset="utf-8"><title>module</title><script src="' +
                  "file://" + urllib.parse.quote(os.path.abspath(module)) + '"></script>')
    driver.get("about:blank")
    driver.get("file://" + urllib.parse.quote(blank))
    return statistics.median(driver.execute_async_script(MODULE_ROLL, kind, SUMMARY, seeds))


def measure(driver, folder, page, module, varns_roll, runs):
    """One page's figures, each summary beside the native run of the same seed."""
    data = open(page, "rb").read()
    figures = {"file": len(data), "gzipped": len(gzip.compress(data, 9))}
    url = "file://" + urllib.parse.quote(os.path.abspath(page))
    firsts = []
    for run in range(runs):
        driver.get("about:blank")
        driver.get(f"{url}#/roll?kind=monster&n=6&seed={run + 1}")
        firsts.append(driver.execute_async_script(FIRST_CARD))
    figures["first"] = (statistics.median(firsts), min(firsts), max(firsts))
    figures["six"] = median_answer(driver, [f"/roll?kind=monster&n=6&seed={s}"
                                            for s in range(100, 100 + runs)])
    summaries = {}
    for kind in KINDS:
        pages, natives = [], []
        for seed in range(1, 6):
            pages.append(median_answer(driver, [f"/stats?kind={kind}&n={SUMMARY}&seed={seed}"]))
            natives.append(native_ms(varns_roll, kind, SUMMARY, seed))
        summaries[kind] = (statistics.median(pages), statistics.median(natives))
    # The module alone last: its blank page leaves the page.
    figures["summaries"] = {
        kind: (page_ms, native,
               module_ms(driver, folder, module, kind, list(range(1, 6))) if module else None)
        for kind, (page_ms, native) in summaries.items()}
    return figures


def report_page(page, figures, runs):
    first, low, high = figures["first"]
    print(f"{page}\n  file: {figures['file']} bytes, {figures['gzipped']} gzipped\n"
          f"  load to first card: median {first:.0f} ms (range {low:.0f}-{high:.0f}, "
          f"{runs} loads)\n  a roll of 6 monster cards, answered and shown: median "
          f"{figures['six']:.1f} ms")
    for kind, (page_ms, native, alone) in figures["summaries"].items():
        print(f"  {kind} summary of {SUMMARY}: page {page_ms:.0f} ms, native {native:.0f} ms, "
              f"ratio {page_ms / native:.2f}" +
              (f"; the module alone {alone:.0f} ms, ratio {alone / native:.2f}" if alone else ""))
    rows = figures["summaries"].items()
    ratios = ", ".join(f"{kind} {page_ms / native:.1f}" for kind, (page_ms, native, _) in rows)
    alone = ", ".join(f"{kind} {alone / native:.1f}" for kind, (_, native, alone) in rows if alone)
    print(f"  | {figures['file'] / 1024:,.0f} KB | {figures['gzipped'] / 1024:,.0f} KB | "
          f"{first:.0f} ms ({low:.0f}-{high:.0f}) | {figures['six']:.1f} ms | {ratios} | "
          f"{alone or '-'} |")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True, action="append",
                        help="a page to measure; given again, each in turn in one browser")
    parser.add_argument("--module", action="append", default=[],
                        help="the module script of the page given before it")
    parser.add_argument("--varns-roll", required=True)
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--cpus", help="CPUs to pin the browser and varns-roll to, as 8-11")
    args = parser.parse_args()
    if args.cpus:
        first, _, last = args.cpus.partition("-")
        os.sched_setaffinity(0, range(int(first), int(last or first) + 1))
    folder = tempfile.mkdtemp(prefix="page-bench-")
    driver = page_test.browser(os.path.join(folder, "profile"), os.path.join(folder, "dl"))
    driver.set_script_timeout(120)
    try:
        for index, page in enumerate(args.page):
            module = args.module[index] if index < len(args.module) else None
            report_page(page, measure(driver, folder, page, module, args.varns_roll, args.runs),
                        args.runs)
    finally:
        driver.quit()
    return 0


if __name__ == "__main__":
    sys.exit(main())
