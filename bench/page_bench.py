"""varns-roll.html in Chromium (Debian's chromium and chromium-driver, through Selenium): the
file's size, the time from opening it to the first card, a roll of 6 cards in the page, and the
page's roll of a summary against the native varns-roll's, each seed's summary beside the native
run of the same seed. Given more than one page (another build's), each is measured in turn in
one browser. A benchmark, not a test: it prints its figures, and each page's row of the table in
docs/performance.md.
    page_bench.py --page build/wasm/varns-roll.html --varns-roll build/release/host/varns-roll
                  [--page OTHER/varns-roll.html] [--cpus 8-11]"""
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

# Times the page's answer to the address `target` (a hashchange, then serve's page rendered),
# in milliseconds, from a handler added after the page's own.
TIME_ANSWER = """
const [target, done] = arguments;
const started = performance.now();
window.addEventListener('hashchange', () => done(performance.now() - started), {once: true});
location.hash = target;
"""

KINDS = ("human", "predator", "monster")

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


def measure(driver, page, varns_roll, runs):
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
    n = 100000
    figures["summaries"] = {}
    for kind in KINDS:
        pages, natives = [], []
        for seed in range(1, 6):
            pages.append(median_answer(driver, [f"/stats?kind={kind}&n={n}&seed={seed}"]))
            natives.append(native_ms(varns_roll, kind, n, seed))
        figures["summaries"][kind] = (statistics.median(pages), statistics.median(natives))
    return figures


def report_page(page, figures, runs):
    first, low, high = figures["first"]
    print(f"{page}\n  file: {figures['file']} bytes, {figures['gzipped']} gzipped\n"
          f"  load to first card: median {first:.0f} ms (range {low:.0f}-{high:.0f}, "
          f"{runs} loads)\n  a roll of 6 monster cards, answered and shown: median "
          f"{figures['six']:.1f} ms")
    for kind, (page_ms, native) in figures["summaries"].items():
        print(f"  {kind} summary of 100000: page {page_ms:.0f} ms, native {native:.0f} ms, "
              f"ratio {page_ms / native:.2f}")
    ratios = ", ".join(f"{kind} {page_ms / native:.1f}"
                       for kind, (page_ms, native) in figures["summaries"].items())
    print(f"  | {figures['file'] / 1024:,.0f} KB | {figures['gzipped'] / 1024:,.0f} KB | "
          f"{first:.0f} ms ({low:.0f}-{high:.0f}) | {figures['six']:.1f} ms | {ratios} |")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True, action="append",
                        help="a page to measure; given again, each in turn in one browser")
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
        for page in args.page:
            report_page(page, measure(driver, page, args.varns_roll, args.runs), args.runs)
    finally:
        driver.quit()
    return 0


if __name__ == "__main__":
    sys.exit(main())
