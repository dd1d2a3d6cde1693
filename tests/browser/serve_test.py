#!/usr/bin/env python3
"""varns-roll serve in a real browser: headless Chromium driven by Selenium.

  serve_test.py --varns-roll PATH --out DIR [--time-factor N]

Opens the form, chooses the monster class Monstrous Master Sorcerer, seed 7 and count 2 and
presses Roll: the page keeps the form filled and shows two cards whose title, seed line,
attributes and notes are those of `varns-roll monster --class sorcerer --seed 7 -n 2 --format
json`. A card's seed line links to that one card; the page prints (print_page) on one A4 page
without the form and links; an encounter keeps two cards through a reroll, and its address gives
the set back; the set's page fits a phone; a bad count shows its message beside the count, the
value kept. Keeps the screenshots and the PDF in DIR.

The driver is Debian's chromium-driver, given by path, so Selenium never looks for one on the
network. Every wait is bounded: a page that never comes fails the test. --time-factor N makes the
bounds N times longer (the sanitized builds, several times slower). Exits 77 (skipped) only when
Chromium, its driver or Selenium is missing.
"""
import argparse
import base64
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

from browser_support import (QUIET_FLAGS, SKIPPED, check, find_chromium, pdf_pages,
                             profile_env, report, sandbox_flags, start_server)

DRIVER = "/usr/bin/chromedriver"
SYSTEM_PYTHON = "/usr/bin/python3"  # where Debian's python3-selenium is

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.common.exceptions import StaleElementReferenceException, WebDriverException
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.common.print_page_options import PrintOptions
    from selenium.webdriver.support.ui import Select, WebDriverWait
except ImportError:
    if os.path.exists(SYSTEM_PYTHON) and os.path.realpath(sys.executable) != os.path.realpath(
            SYSTEM_PYTHON):
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)
    print("SKIPPED: Selenium is missing (Debian's python3-selenium; tools/setup.sh installs it)")
    sys.exit(SKIPPED)


# Seconds: a page's wait in the browser, a request's time in the server, the server's stop.
PAGE_WAIT = 60
REQUEST_TIME = 10
STOP_WAIT = 30


def browser(profile):
    chromium = find_chromium()
    if chromium is None or not os.access(DRIVER, os.X_OK):
        print(f"SKIPPED: no Chromium or no {DRIVER} (Debian's chromium and chromium-driver)")
        sys.exit(SKIPPED)
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for argument in (["--headless=new"] + QUIET_FLAGS + sandbox_flags() +
                     ["--disable-default-apps", "--window-size=1000,1400",
                      f"--user-data-dir={profile}"]):
        options.add_argument(argument)
    service = Service(DRIVER, env=profile_env(profile))
    return webdriver.Chrome(service=service, options=options)


def card_facts(card):
    """What a card shows: name, title, seed line, attribute values, note titles and texts."""
    return {
        "name": card.find_element(By.CSS_SELECTOR, "h2").text,
        "title": card.find_element(By.CSS_SELECTOR, "p.class").text,
        "seed": card.find_element(By.CSS_SELECTOR, "p.seed").text,
        "attributes": [int(d.text) for d in
                       card.find_elements(By.CSS_SELECTOR, ".numbers dl.cells")[0]
                       .find_elements(By.CSS_SELECTOR, "dd")],
        "notes": [(e.tag_name, e.text) for e in
                  card.find_elements(By.CSS_SELECTOR, "dl.notes-list:not(.details) dt, dl.notes-list:not(.details) dd")],
        "details": [(e.tag_name, e.text) for e in
                    card.find_elements(By.CSS_SELECTOR, "dl.details dt, dl.details dd")],
    }


# The built-in tables' spell titles by level and psionic titles by kind.
SPELLS = {f"Spell Level {n}": n for n in range(1, 5)}
POWERS = {t: n for n, t in enumerate(["Psionic Mind", "Psionic Body", "Psionic Mending",
                                      "Psionic Master"])}


def json_facts(j):
    """The same from a JSON line: the notes of a title under one heading where it first comes,
    spells by level and powers by kind where the first of them comes, and a heading without
    text over one empty description."""
    order, texts = [], {}
    for note in j["notes"]:
        if note["title"] not in texts:
            order.append(note["title"])
        texts.setdefault(note["title"], []).append(note["text"])
    for ranks in (SPELLS, POWERS):
        ranked = [t for t in order if t in ranks]
        if ranked:
            at = order.index(ranked[0])
            rest = [t for t in order if t not in ranks]
            order = rest[:at] + sorted(ranked, key=ranks.get) + rest[at:]
    notes = []
    for title in order:
        notes.append(("dt", title))
        notes += [("dd", text) for text in texts[title] if text] or [("dd", "")]
    return {"name": j["name"], "title": j["title"], "seed": f"seed {j['seed']}, #{j['index']}",
            "attributes": j["attributes"], "notes": notes,
            "details": [p for d in j["details"] for p in (("dt", d["title"]), ("dd", d["text"]))]}


def seed_of(address):
    """The seed an address names, or None."""
    found = re.search(r"[?&]seed=(\d+)", address)
    return found.group(1) if found else None


def by_seed(driver, seed_line):
    """The card whose seed line reads `seed_line`."""
    for card in driver.find_elements(By.CSS_SELECTOR, "article.card"):
        if card.find_element(By.CSS_SELECTOR, "p.seed").text == seed_line:
            return card
    return None


def submit(driver, button, fields):
    """Fills the form's fields, (id, value) each (a choice by its text), and presses `button`."""
    for field_id, value in fields:
        field = driver.find_element(By.ID, field_id)
        if field.tag_name == "select":
            Select(field).select_by_visible_text(value)
        else:
            field.clear()
            field.send_keys(value)
    driver.find_element(By.ID, button).click()


def test(driver, url, varns_roll, out, factor):
    wait = WebDriverWait(driver, PAGE_WAIT * factor)
    driver.get(url)
    check(driver.title == "Roll characters", f"/: title {driver.title!r}")
    rules = driver.find_element(By.ID, "rules").text
    check(re.fullmatch(r"Rules: the built-in rules, digest [0-9a-f]{12}", rules) is not None,
          f"/: the rules in use: {rules!r}")
    digest = rules.rsplit(" ", 1)[-1]
    # A class is one of the monster choices of the kind.
    submit(driver, "roll", (("kind", "Monstrous Master Sorcerer"), ("n", "2"), ("seed", "7")))
    wait.until(lambda d: "/roll?" in d.current_url and complete(d), "Roll did not lead to /roll")
    check(driver.current_url ==
          url + f"roll?kind=Monstrous+Master+Sorcerer&n=2&seed=7&card=flow&paper=&rules={digest}",
          f"the form went to {driver.current_url}")
    # The page keeps the form filled with what was chosen, the cards below it.
    check(Select(driver.find_element(By.ID, "kind")).first_selected_option.text ==
          "Monstrous Master Sorcerer" and driver.find_element(By.ID, "n").get_attribute("value")
          == "2" and driver.find_element(By.ID, "seed").get_attribute("value") == "7",
          "the cards' page does not keep the form's choices")

    want = [json_facts(json.loads(line)) for line in subprocess.run(
        [varns_roll, "monster", "--class", "sorcerer", "--seed", "7", "-n", "2", "--format",
         "json"], capture_output=True, check=True).stdout.decode().splitlines()]
    cards = driver.find_elements(By.CSS_SELECTOR, "article.card")
    check(len(cards) == 2, f"{len(cards)} cards, not 2")
    got = [card_facts(c) for c in cards]
    for i, (g, w) in enumerate(zip(got, want)):
        check(g["title"] == "Monstrous Master Sorcerer", f"card {i + 1}: title {g['title']!r}")
        for key in w:
            check(g[key] == w[key], f"card {i + 1}: {key} {g[key]!r}, not {w[key]!r}")
    driver.save_screenshot(os.path.join(out, "serve-cards.png"))

    # The form's card size and paper: poker cards on Letter, the choices kept in the form.
    Select(driver.find_element(By.ID, "card")).select_by_value("poker")
    Select(driver.find_element(By.ID, "paper")).select_by_value("letter")
    driver.find_element(By.ID, "roll").click()
    wait.until(lambda d: "card=poker" in d.current_url and complete(d), "no poker cards")
    sized = driver.find_elements(By.CSS_SELECTOR, "section.sheet article.card.sized")
    check(len(sized) >= 2, f"{len(sized)} poker cards for two monsters")
    check(Select(driver.find_element(By.ID, "card")).first_selected_option.get_attribute("value")
          == "poker" and Select(driver.find_element(By.ID, "paper"))
          .first_selected_option.get_attribute("value") == "letter",
          "the poker cards' page does not keep the form's card size and paper")
    driver.back()
    wait.until(lambda d: "card=flow" in d.current_url and complete(d), "no way back")

    # Two cards on one A4 page; the form, the links and the cards' controls are not printed.
    options = PrintOptions()
    options.page_width = 21.0
    options.page_height = 29.7
    pdf = os.path.join(out, "serve-cards-A4.pdf")
    with open(pdf, "wb") as f:
        f.write(base64.b64decode(driver.print_page(options)))
    pages, size = pdf_pages(pdf)
    check(pages == 1, f"{pdf}: {pages} pages for two cards, not 1")
    check("(A4)" in size, f"{pdf}: printed on {size}")
    text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, check=True).stdout.decode()
    for word in ("Roll again", "Keep", "Reroll", "Count", "Rules:", "varns-roll pick"):
        check(word not in text, f"{pdf}: {word!r} is printed")
    check(all(w["seed"] in text for w in want), f"{pdf}: a seed line is missing")

    # The second card's seed line leads to that card alone.
    second = cards[1].find_element(By.CSS_SELECTOR, "p.seed a")
    second.click()
    wait.until(lambda d: "index=" in d.current_url and complete(d),
               "the seed line did not lead to its card")
    one = driver.find_elements(By.CSS_SELECTOR, "article.card")
    check(len(one) == 1 and card_facts(one[0]) == got[1] if len(got) > 1 else False,
          f"the second card's link ({driver.current_url}) does not give that card alone")

    # Roll again: the same choice with another seed.
    driver.get(url + "roll?kind=monster&class=Monstrous+Master+Sorcerer&n=2&seed=7")
    driver.find_element(By.LINK_TEXT, "Roll again").click()
    wait.until(lambda d: seed_of(d.current_url) not in (None, "7") and complete(d),
               "Roll again did not lead to a new seed")
    again = driver.find_elements(By.CSS_SELECTOR, "article.card p.class")
    check([e.text for e in again] == ["Monstrous Master Sorcerer"] * 2,
          f"roll again: {[e.text for e in again]}")

    test_encounter(driver, url, wait, out)
    test_table(driver, url, varns_roll, wait, out)

    # A bad count: the form again, the value kept, the message beside the count.
    driver.get(url + "roll?kind=monster&n=500&seed=7")
    message = driver.find_elements(By.ID, "message")
    check(driver.title == "400 Bad Request" and message and
          message[0].text == "n 500: not within 1 to 100",
          f"a bad count: {driver.title!r} {message and message[0].text!r}")
    count = driver.find_element(By.ID, "n")
    check(count.get_attribute("value") == "500" and
          count.get_attribute("aria-describedby") == "message" and
          driver.find_element(By.CSS_SELECTOR, "#n + #message") is not None,
          "the bad count's message does not stand beside it")
    driver.save_screenshot(os.path.join(out, "serve-error.png"))


def test_table(driver, url, varns_roll, wait, out):
    """The form page's table form: one table, a count and a seed give `varns-roll table`'s lines,
    the form kept filled, and downloads of the same roll."""
    driver.get(url)
    submit(driver, "table", (("table-name", "weakness"), ("table-n", "3"), ("table-seed", "4")))
    wait.until(lambda d: "/table?" in d.current_url and complete(d), "no table's page")
    want = subprocess.run([varns_roll, "table", "weakness", "-n", "3", "--seed", "4"],
                          capture_output=True, check=True).stdout.decode()
    shown = driver.find_element(By.ID, "results").text
    check(shown == want.rstrip("\n"), f"the table's page shows {shown!r}, not {want!r}")
    check(Select(driver.find_element(By.ID, "table-name")).first_selected_option.text ==
          "weakness" and driver.find_element(By.ID, "table-n").get_attribute("value") == "3" and
          driver.find_element(By.ID, "table-seed").get_attribute("value") == "4",
          "the table's page does not keep the form's choices")
    csv = driver.find_element(By.LINK_TEXT, "CSV").get_attribute("href")
    check(csv.startswith(url + "table?name=weakness&n=3&seed=4&") and csv.endswith("format=csv"),
          f"the table's CSV link: {csv}")
    driver.save_screenshot(os.path.join(out, "serve-table.png"))


def complete(driver):
    """Whether the page has loaded whole (false while a navigation replaces it)."""
    try:
        return driver.execute_script("return document.readyState") == "complete"
    except WebDriverException:
        return False


def loaded(driver, kept):
    """Whether the page has loaded whole with `kept` cards marked as kept."""
    try:
        return (complete(driver) and
                len(driver.find_elements(By.CSS_SELECTOR, ".controls .state")) == kept and
                driver.find_elements(By.CSS_SELECTOR, "p.pick"))
    except StaleElementReferenceException:
        return False


def test_encounter(driver, url, wait, out):
    """Keep two cards, reroll: the two stay, the others change; the address gives the set back.
    The links are followed from the keyboard; the page fits a phone's width."""
    driver.get(url + "roll?kind=monster&n=4&seed=7")
    before = {f"seed 7, #{i}": card_facts(by_seed(driver, f"seed 7, #{i}")) for i in (2, 4)}
    for kept_now, seed_line in enumerate(("seed 7, #2", "seed 7, #4"), 1):
        address = driver.current_url
        by_seed(driver, seed_line).find_element(By.LINK_TEXT, "Keep").send_keys(Keys.ENTER)
        wait.until(lambda d: d.current_url != address and loaded(d, kept_now),
                   f"Keep on {seed_line} did not lead to a set of {kept_now}")
    kept = [c.find_element(By.CSS_SELECTOR, "p.seed").text for c in
            driver.find_elements(By.CSS_SELECTOR, "article.card") if
            c.find_elements(By.CSS_SELECTOR, ".controls .state")]
    check(kept == ["seed 7, #2", "seed 7, #4"], f"kept: {kept}")
    address = driver.current_url
    driver.find_element(By.LINK_TEXT, "Reroll the others").send_keys(Keys.ENTER)
    wait.until(lambda d: seed_of(d.current_url) not in (None, "7") and loaded(d, 2),
               "Reroll the others did not lead to a new seed keeping two")
    cards = driver.find_elements(By.CSS_SELECTOR, "article.card")
    seeds = [c.find_element(By.CSS_SELECTOR, "p.seed").text for c in cards]
    check(len(cards) == 4 and seeds[:2] == ["seed 7, #2", "seed 7, #4"] and
          all(not s.startswith("seed 7,") for s in seeds[2:]), f"after the reroll: {seeds}")
    for seed_line, facts in before.items():
        card = by_seed(driver, seed_line)
        check(card is not None and card_facts(card) == facts, f"{seed_line} changed on reroll")
    facts = [card_facts(c) for c in cards]
    driver.get(driver.current_url)
    check([card_facts(c) for c in driver.find_elements(By.CSS_SELECTOR, "article.card")] ==
          facts, "the set's address opened anew shows another set")
    pick = driver.find_element(By.CSS_SELECTOR, "p.pick code").text
    check(pick.startswith("varns-roll pick monster:7:2 monster:7:4 "), f"the set's pick: {pick}")

    driver.set_window_size(390, 844)
    width = driver.execute_script("return document.documentElement.scrollWidth")
    check(width <= 390, f"the set's page is {width}px wide on a 390px phone")
    driver.save_screenshot(os.path.join(out, "serve-set-phone.png"))
    driver.set_window_size(1000, 1400)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--varns-roll", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--time-factor", type=int, default=1)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    profile = tempfile.mkdtemp(prefix="serve-profile-", dir=args.out)
    server, url, line = start_server(args.varns_roll, "--timeout",
                                     str(REQUEST_TIME * args.time_factor))
    if url is None:
        server.kill()
        sys.exit(f"FAILED: serve printed {line!r}: {server.stderr.read().decode()}")
    driver = None
    try:
        driver = browser(profile)
        test(driver, url, args.varns_roll, args.out, args.time_factor)
    finally:
        if driver is not None:
            driver.quit()
        server.send_signal(signal.SIGTERM)
        check(server.wait(timeout=STOP_WAIT * args.time_factor) == 0,
              "serve did not stop cleanly")
        shutil.rmtree(profile, ignore_errors=True)
    return report(f"passed: serve in Chromium; screenshots and PDF in {args.out}")


if __name__ == "__main__":
    sys.exit(main())
