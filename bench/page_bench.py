"""varns-roll.html in Chromium (Debian's chromium and chromium-driver, through Selenium): the
file's size, the time from opening it to the first card, a roll of 6 cards in the page, and the
page's roll of a summary against the native varns-roll's. A benchmark, not a test: it prints
its figures (docs/performance.md).
    page_bench.py --page build/wasm/varns-roll.html --varns-roll build/release/host/varns-roll"""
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

FIRST_CARD = """
const done = arguments[0];
(function look() {
    if (document.querySelector('#page article.card')) return done(performance.now());
    requestAnimationFrame(look);
})();
"""


def median_answer(driver, targets):
    return statistics.median(driver.execute_async_script(TIME_ANSWER, "#" + t) for t in targets)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--varns-roll", required=True)
    parser.add_argument("--runs", type=int, default=30)
    args = parser.parse_args()
    data = open(args.page, "rb").read()
    print(f"file: {len(data)} bytes, {len(gzip.compress(data, 9))} gzipped")
    folder = tempfile.mkdtemp(prefix="page-bench-")
    driver = page_test.browser(os.path.join(folder, "profile"), os.path.join(folder, "dl"))
    driver.set_script_timeout(120)
    url = "file://" + urllib.parse.quote(os.path.abspath(args.page))
    try:
        firsts = []
        for run in range(args.runs):
            driver.get("about:blank")
            driver.get(f"{url}#/roll?kind=monster&n=6&seed={run + 1}")
            firsts.append(driver.execute_async_script(FIRST_CARD))
        print(f"load to first card: median {statistics.median(firsts):.0f} ms "
              f"(range {min(firsts):.0f}-{max(firsts):.0f}, {args.runs} loads)")
        six = median_answer(driver, [f"/roll?kind=monster&n=6&seed={s}"
                                     for s in range(100, 100 + args.runs)])
        print(f"a roll of 6 monster cards, answered and shown: median {six:.1f} ms")
        n = 100000
        for kind in ("human", "predator", "monster"):
            page = median_answer(driver, [f"/stats?kind={kind}&n={n}&seed={s}"
                                          for s in range(1, 6)])
            natives = []
            for seed in range(1, 6):
                started = time.perf_counter()
                subprocess.run([args.varns_roll, kind, "--stats", "-n", str(n), "--seed",
                                str(seed), "--format", "html", "-o", os.devnull], check=True)
                natives.append((time.perf_counter() - started) * 1000)
            native = statistics.median(natives)
            print(f"{kind} summary of {n}: page {page:.0f} ms, native {native:.0f} ms, "
                  f"ratio {page / native:.2f}")
    finally:
        driver.quit()
    return 0


if __name__ == "__main__":
    sys.exit(main())
