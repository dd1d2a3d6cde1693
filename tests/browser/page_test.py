"""varns-roll.html in Chromium through Selenium, opened from disk with the network off: the
form rolls, cards are kept and the others rerolled, the set prints its cards alone and its link
gives the same set again, the downloads are the native build's output byte for byte (200 seeds
of each kind, and five rules files, hostile ones among them, chosen from disk), each card's
markup is that of the native --format html page, a long summary rolls in slices with its
progress and stops when asked, bad addresses and rules files are refused with the native
messages, running out of memory (a page whose module has a small memory) is said beside the
field and the page rolls on, and the console stays clean.
    page_test.py --page varns-roll.html --small-page SMALL.html --varns-roll NATIVE --out FOLDER"""
import argparse
import base64
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_support import (QUIET_FLAGS, SKIPPED, check, find_chromium, profile_env, report,
                             sandbox_flags)

# Selenium and the driver as the server's test takes them (re-run under Debian's python3, or
# skipped, where Selenium is missing).
from serve_test import (DRIVER, By, PrintOptions, Service, WebDriverWait,  # noqa: E402
                        submit, webdriver)

PAGE_WAIT = 60
SEEDS = 200
KINDS = ("human", "predator", "monster")
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# A rules file whose every label, title and text is markup or script, in every place a text
# goes: the page must show each as text.
HOSTILE_HTML = r'''
[labels]
attribute_1 = "<script>alert(1)</script>"
attribute_2 = "\"><img src=x onerror=alert(2)>"
speed = "</style><b>bold</b>"
ppe = "&amp; &lt; ' \" `"

[tables.food]
rows = [
    { title = "<i>x</i>", text = "<a href=\"javascript:alert(3)\">link</a>" },
    { title = "</article>", text = "]]> <!-- --> <![CDATA[ x ]]>" },
    { title = "&#60;", text = "{{ x }} ${y} <svg onload=alert(4)>" },
]
'''


def browser(profile, downloads):
    chromium = find_chromium()
    if chromium is None or not os.access(DRIVER, os.X_OK):
        print(f"SKIPPED: no Chromium or no {DRIVER} (Debian's chromium and chromium-driver)")
        sys.exit(SKIPPED)
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    # No network at all: every name resolves to nothing, and no proxy is asked.
    for argument in (["--headless=new"] + QUIET_FLAGS + sandbox_flags() +
                     ["--window-size=1000,1400", f"--user-data-dir={profile}",
                      "--host-resolver-rules=MAP * ~NOTFOUND", "--no-proxy-server",
                      "--allow-file-access-from-files"]):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    # Many downloads from one page without asking (Chromium asks after the first few).
    options.add_experimental_option("prefs", {
        "download.prompt_for_download": False,
        "profile.default_content_setting_values.automatic_downloads": 1})
    driver = webdriver.Chrome(service=Service(DRIVER, env=profile_env(profile)), options=options)
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.emulateNetworkConditions",
                           {"offline": True, "latency": 0, "downloadThroughput": 0,
                            "uploadThroughput": 0})
    download_to(driver, downloads)
    return driver


def download_to(driver, folder):
    os.makedirs(folder, exist_ok=True)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": folder})


def native(varns_roll, *args, cwd=None):
    result = subprocess.run([varns_roll, *args], capture_output=True, cwd=cwd, timeout=300)
    return result.returncode, result.stdout, result.stderr.decode(errors="replace")


def console_clean(driver, where):
    entries = [e for e in driver.get_log("browser") if e["level"] in ("SEVERE", "WARNING")]
    check(not entries, f"{where}: the console says {entries[:5]}")


def cards_shown(driver):
    return driver.find_elements(By.CSS_SELECTOR, "#page article.card")


def shows_seed(driver, seed, count):
    """Whether the page shows `count` cards of `seed` (and no longer the page before)."""
    seeds = driver.execute_script(
        "return Array.from(document.querySelectorAll('#page article.card p.seed'), "
        "p => p.textContent)")
    return len(seeds) == count and all(s.startswith(f"seed {seed}, #") for s in seeds)


def wait_page(driver, test, what):
    WebDriverWait(driver, PAGE_WAIT).until(lambda d: test(d), what)


def go(driver, target):
    """Opens `target` (serve's path and query) as the page's address."""
    driver.execute_script("location.hash = arguments[0]", "#" + target)


def downloaded(folder, name, wait=PAGE_WAIT):
    """The bytes of the download `name` in `folder`, once it is whole."""
    path = os.path.join(folder, name)
    deadline = time.time() + wait
    while time.time() < deadline:
        if os.path.exists(path) and not glob.glob(path + "*.crdownload"):
            with open(path, "rb") as f:
                return f.read()
        time.sleep(0.02)
    return None


def card_markup_of(driver, html):
    """The cards of the page `html` as this browser's parser makes them."""
    return driver.execute_script(
        "return Array.from(new DOMParser().parseFromString(arguments[0], 'text/html')"
        ".querySelectorAll('article.card'), c => c.outerHTML)", html)


def compare_downloads(driver, varns_roll, folder, kinds, seeds, rules=None):
    """For each kind and seed: the cards' markup and the page's JSON download (its link
    clicked) against the native build's."""
    rules_args = ["--rules", os.path.basename(rules)] if rules else []
    cwd = os.path.dirname(rules) if rules else None
    for kind in kinds:
        for seed in seeds:
            target = f"/roll?kind={kind}&n=3&seed={seed}"
            go(driver, target)
            wait_page(driver, lambda d: shows_seed(d, seed, 3), f"{target} shows no cards")
            address = target + (f"&rules={rules_digest(driver)}" if rules else "")
            status, page, err = native(varns_roll, kind, "--seed", str(seed), "-n", "3",
                                       "--format", "html", "--serve-page", address, *rules_args,
                                       cwd=cwd)
            shown = [c.get_attribute("outerHTML") for c in cards_shown(driver)]
            check(status == 0 and shown == card_markup_of(driver, page.decode()),
                  f"{rules or 'built-in'} {target}: the cards' markup differs from --format html")
            # Headless Chromium now and then drops one of many quick downloads (about one in
            # three hundred here): the link is clicked once more before that counts.
            driver.find_element(By.LINK_TEXT, "JSON").click()
            got = downloaded(folder, f"{kind}-seed-{seed}.jsonl", wait=5)
            if got is None:
                driver.find_element(By.LINK_TEXT, "JSON").click()
                got = downloaded(folder, f"{kind}-seed-{seed}.jsonl")
            status, want, err = native(varns_roll, kind, "--seed", str(seed), "-n", "3",
                                       "--json", *rules_args, cwd=cwd)
            check(status == 0 and got == want,
                  f"{rules or 'built-in'} {target}: the JSON download differs ({err})")


def rules_digest(driver):
    return driver.find_element(By.ID, "rules").text.rsplit(" ", 1)[-1]


def choose_rules(driver, path):
    driver.find_element(By.ID, "rules-file").send_keys(path)


def test_form(driver, varns_roll, out):
    """The form, Keep, Reroll, the set's link twice, a download of the set."""
    submit(driver, "roll", (("kind", "monster, any class"), ("n", "4"), ("seed", "7")))
    wait_page(driver, lambda d: len(cards_shown(d)) == 4 and "seed=7" in d.current_url,
              "the form rolled no four cards")
    check("#/roll?" in driver.current_url, f"the form went to {driver.current_url}")
    for kept, seed_line in enumerate(("seed 7, #2", "seed 7, #4"), 1):
        card = next(c for c in cards_shown(driver)
                    if c.find_element(By.CSS_SELECTOR, "p.seed").text == seed_line)
        card.find_element(By.LINK_TEXT, "Keep").click()
        wait_page(driver, lambda d: len(d.find_elements(By.CSS_SELECTOR, ".controls .state"))
                  == kept, f"Keep on {seed_line} kept nothing")
    driver.find_element(By.LINK_TEXT, "Reroll the others").click()
    wait_page(driver, lambda d: "seed=7&" not in d.current_url and
              len(d.find_elements(By.CSS_SELECTOR, ".controls .state")) == 2,
              "Reroll the others rolled nothing new")
    seeds = [c.find_element(By.CSS_SELECTOR, "p.seed").text for c in cards_shown(driver)]
    check(seeds[:2] == ["seed 7, #2", "seed 7, #4"] and len(seeds) == 4 and
          all(not s.startswith("seed 7,") for s in seeds[2:]), f"after the reroll: {seeds}")
    markup = [c.get_attribute("outerHTML") for c in cards_shown(driver)]
    link = driver.current_url
    pick = driver.find_element(By.CSS_SELECTOR, "p.pick code").text
    # The same link, opened twice in a new page, gives the same set; `varns-roll pick` too.
    for _ in range(2):
        driver.get("about:blank")
        driver.get(link)
        wait_page(driver, lambda d: len(cards_shown(d)) == 4, "the set's link shows no set")
        check([c.get_attribute("outerHTML") for c in cards_shown(driver)] == markup,
              "the set's link gives another set")
    driver.find_element(By.LINK_TEXT, "JSON").click()
    names = []
    deadline = time.time() + PAGE_WAIT
    while time.time() < deadline and not names:
        names = [n for n in os.listdir(out) if n.endswith(".jsonl")]
        time.sleep(0.05)
    got = downloaded(out, names[0]) if names else None
    args = pick.split()[1:]
    status, want, err = native(varns_roll, *args, "--json")
    check(args[0] == "pick" and status == 0 and got == want,
          f"the set's JSON download is not `{pick} --json` ({err})")
    # Printed: the cards alone, black on white.
    options = PrintOptions()
    options.page_width, options.page_height = 21.0, 29.7
    pdf = os.path.join(out, "page-set-A4.pdf")
    with open(pdf, "wb") as f:
        f.write(base64.b64decode(driver.print_page(options)))
    text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, check=True).stdout.decode()
    for word in ("Rules file", "Keep", "Reroll", "Roll again", "varns-roll pick"):
        check(word not in text, f"{pdf}: {word!r} is printed")
    check(all(s in text for s in seeds), f"{pdf}: a card's seed line is missing")
    driver.set_window_size(390, 844)
    width = driver.execute_script("return document.documentElement.scrollWidth")
    check(width <= 390, f"the set's page is {width}px wide on a 390px phone")
    driver.save_screenshot(os.path.join(out, "page-set-phone.png"))
    driver.set_window_size(1000, 1400)


def test_table_form(driver, varns_roll, folder):
    """The table form: `varns-roll table`'s lines on the page, its CSV download byte for byte."""
    download_to(driver, folder)
    go(driver, "/")
    wait_page(driver, lambda d: d.find_elements(By.ID, "table-name"), "no table form")
    submit(driver, "table", (("table-name", "weakness"), ("table-n", "3"), ("table-seed", "4")))
    wait_page(driver, lambda d: d.find_elements(By.ID, "results"), "the table form showed nothing")
    status, want, err = native(varns_roll, "table", "weakness", "-n", "3", "--seed", "4")
    shown = driver.find_element(By.ID, "results").text
    check(status == 0 and shown == want.decode().rstrip("\n"),
          f"the table's page shows {shown!r}, not {want!r} ({err})")
    driver.find_element(By.LINK_TEXT, "CSV").click()
    status, want, err = native(varns_roll, "table", "weakness", "-n", "3", "--seed", "4",
                               "--format", "csv")
    check(status == 0 and downloaded(folder, "weakness-seed-4.csv") == want,
          f"the table's CSV download is not the command's ({err})")


def test_bad_input(driver, varns_roll, folder):
    """A bad address is the form with its error beside the field; a bad rules file is refused
    with the native message."""
    os.makedirs(folder, exist_ok=True)
    go(driver, "/roll?kind=monster&n=10000&seed=7")
    wait_page(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#n + #message"),
              "a count of 10000 gives no message beside the count")
    check(not cards_shown(driver), "a count of 10000 shows cards")
    go(driver, "/roll?kind=monster&seed=99999999999&bogus=1")
    wait_page(driver, lambda d: d.title == "400 Bad Request", "a bad address is not refused")
    cases = {"big.toml": b"# " + b"x" * (2 << 20) + b"\n", "latin1.toml": b"# caf\xe9\n",
             "overlaps.toml": open(os.path.join(ROOT, "tests", "fuzz", "rules_corpus",
                                                "weights_and_dice.toml"), "rb").read()}
    for name, content in cases.items():
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(content)
        status, _, want = native(varns_roll, "--rules", name, "-n", "1", cwd=folder)
        driver.execute_script("document.getElementById('rules-message').hidden = true")
        choose_rules(driver, path)
        wait_page(driver, lambda d: d.find_element(By.ID, "rules-message").is_displayed(),
                  f"{name}: no message")
        shown = driver.find_element(By.ID, "rules-message").text
        first = want.splitlines()[0].replace("varns-roll: ", "")
        check(status != 0 and first in shown, f"{name}: the page says {shown!r}, not {first!r}")


def summary_of(driver, html):
    """The summary (its <main>) of the page `html` as this browser's parser makes it."""
    return driver.execute_script(
        "return new DOMParser().parseFromString(arguments[0], 'text/html')"
        ".querySelector('main').outerHTML", html)


def run_progress(driver):
    """The run's progress as the page shows it: (done, total), or None with no run under way."""
    return driver.execute_script(
        "var run = document.getElementById('run'); if (run.hidden) return null;"
        "var bar = document.getElementById('run-progress'); return [bar.value, bar.max];")


def test_long_roll(driver, varns_roll):
    """A long summary rolls in slices with its progress shown, and the page runs its scripts
    between them; Stop ends it with the summary of the characters rolled so far, said on the
    page, and the page rolls on afterwards. A whole run in slices is the native summary."""
    address = "/stats?kind=monster&n=1000000&seed=5"
    go(driver, address)
    wait_page(driver, lambda d: run_progress(d) is not None, "a long roll shows no progress")
    seen = set()
    deadline = time.time() + PAGE_WAIT
    while len(seen) < 3 and time.time() < deadline:
        progress = run_progress(driver)
        check(progress is not None, "the long roll ended before it was stopped")
        check(progress[1] == 1000000, f"the progress is of {progress[1]}, not 1000000")
        seen.add(progress[0])
    check(len(seen) >= 3, f"the progress did not move while the page ran scripts: {seen}")
    check("of 1,000,000 characters" in driver.find_element(By.ID, "run-count").text,
          "the progress does not say its count")
    driver.find_element(By.ID, "run-stop").click()
    wait_page(driver, lambda d: d.find_element(By.ID, "run-message").is_displayed(),
              "Stop says nothing")
    said = driver.find_element(By.ID, "run-message").text
    check(run_progress(driver) is None, "the progress stays after Stop")
    done = int(said.split(" ", 3)[2].replace(",", ""))
    check(said.startswith("Stopped after ") and " of 1,000,000 characters" in said and
          0 < done < 1000000, f"Stop says {said!r}")
    status, want, err = native(varns_roll, "monster", "--seed", "5", "-n", str(done), "--stats",
                               "--format", "html", "--serve-page", address)
    shown = driver.execute_script("return document.querySelector('#page main').outerHTML")
    check(status == 0 and shown == summary_of(driver, want.decode()),
          f"the stopped summary is not that of {done} characters ({err})")
    address = "/stats?kind=human&n=60000&seed=6"
    go(driver, address)
    wait_page(driver, lambda d: run_progress(d) is None and
              d.title.startswith("Summary of 60000"), "a whole long roll shows no summary")
    check(not driver.find_element(By.ID, "run-message").is_displayed(),
          "a whole run says it stopped")
    status, want, err = native(varns_roll, "human", "--seed", "6", "-n", "60000", "--stats",
                               "--format", "html", "--serve-page", address)
    shown = driver.execute_script("return document.querySelector('#page main').outerHTML")
    check(status == 0 and shown == summary_of(driver, want.decode()),
          f"the summary rolled in slices is not the native one ({err})")
    go(driver, "/roll?kind=human&n=2&seed=3")
    wait_page(driver, lambda d: shows_seed(d, 3, 2), "after a long roll the page rolls no cards")


def test_out_of_memory(driver, varns_roll, page, folder):
    """The page whose module has a small memory: a rules file within the limit that needs more
    memory than it has is refused beside the field, and the page rolls on with the rules it
    had, the native build's cards."""
    os.makedirs(folder, exist_ok=True)
    driver.get("file://" + urllib.parse.quote(os.path.abspath(page)))
    wait_page(driver, lambda d: d.find_elements(By.ID, "roll"), "the small page shows no form")
    dense = os.path.join(folder, "dense.toml")
    with open(dense, "wb") as f:
        f.write(b"x = [" + b"1," * 510000 + b"]\n")
    choose_rules(driver, dense)
    wait_page(driver, lambda d: d.find_element(By.ID, "rules-message").is_displayed(),
              "a rules file that does not fit says nothing")
    said = driver.find_element(By.ID, "rules-message").text
    check("dense.toml: out of memory" in said, f"a rules file that does not fit: {said!r}")
    check(not driver.find_elements(By.ID, "failure") and driver.find_elements(By.ID, "roll"),
          "the page is not the form after running out of memory")
    target = "/roll?kind=monster&n=3&seed=7"
    go(driver, target)
    wait_page(driver, lambda d: shows_seed(d, 7, 3), "after running out the page rolls nothing")
    status, want, err = native(varns_roll, "monster", "--seed", "7", "-n", "3", "--format", "html",
                               "--serve-page", target)
    check(status == 0 and [c.get_attribute("outerHTML") for c in cards_shown(driver)] ==
          card_markup_of(driver, want.decode()),
          f"after running out the cards are not the native ones ({err})")


def rules_files(varns_roll, folder):
    os.makedirs(folder, exist_ok=True)
    files = [os.path.join(ROOT, "examples", "rules", "cinderwake.toml"),
             os.path.join(ROOT, "tests", "host", "markdown_hostile.toml"),
             os.path.join(ROOT, "tests", "fuzz", "rules_corpus", "small.toml")]
    made = []
    for path in files:
        made.append(os.path.join(folder, os.path.basename(path)))
        shutil.copy(path, made[-1])
    made.append(os.path.join(folder, "hostile-html.toml"))
    with open(made[-1], "w", encoding="utf-8") as f:
        f.write(HOSTILE_HTML)
    made.append(os.path.join(folder, "printed.toml"))
    with open(made[-1], "wb") as f:
        f.write(native(varns_roll, "--print-rules")[1])
    return made


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--small-page", required=True,
                        help="the page whose module has a small memory, to run out of")
    parser.add_argument("--varns-roll", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    args.varns_roll = os.path.abspath(args.varns_roll)  # run from the rules files' folder too
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    profile = tempfile.mkdtemp(prefix="page-profile-", dir=args.out)
    downloads = os.path.join(args.out, "downloads")
    driver = browser(profile, downloads)
    url = "file://" + urllib.parse.quote(os.path.abspath(args.page))
    try:
        driver.get(url)
        wait_page(driver, lambda d: d.find_elements(By.ID, "roll"), "the page shows no form")
        test_form(driver, args.varns_roll, downloads)
        console_clean(driver, "the form")
        test_table_form(driver, args.varns_roll, os.path.join(args.out, "table"))
        console_clean(driver, "the table form")
        test_long_roll(driver, args.varns_roll)
        console_clean(driver, "a long roll")
        download_to(driver, os.path.join(args.out, "built-in"))
        compare_downloads(driver, args.varns_roll, os.path.join(args.out, "built-in"), KINDS,
                          range(1, SEEDS + 1))
        console_clean(driver, "200 seeds of each kind")
        for path in rules_files(args.varns_roll, os.path.join(args.out, "rules")):
            choose_rules(driver, path)
            wait_page(driver, lambda d: os.path.basename(path) in
                      d.find_element(By.ID, "rules").text, f"{path} was not taken")
            folder = os.path.join(args.out, "with-" + os.path.basename(path))
            download_to(driver, folder)
            compare_downloads(driver, args.varns_roll, folder, KINDS, range(1, 4), rules=path)
            console_clean(driver, path)
        test_bad_input(driver, args.varns_roll, os.path.join(args.out, "bad"))
        console_clean(driver, "bad input")
        test_out_of_memory(driver, args.varns_roll, args.small_page,
                           os.path.join(args.out, "memory"))
        console_clean(driver, "out of memory")
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    return report(f"passed: varns-roll.html from disk; {SEEDS} seeds x {len(KINDS)} kinds and "
                  "5 rules files equal the native build")


if __name__ == "__main__":
    sys.exit(main())
