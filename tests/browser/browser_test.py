#!/usr/bin/env python3
"""varns-roll's HTML pages rendered by headless Chromium and checked on the printed PDF.

  browser_test.py cards --varns-roll PATH --out DIR
  browser_test.py stats --varns-roll PATH --out DIR

cards: for a few runs, the page is well-formed XML and fetches nothing; printed on A4 and on
Letter each card stands whole on one page (name, class title, seed line, every note title and
text of the JSON output of the same seed); the texts of a hostile rules library print as the
text they are, markup and all. print: the cards of many runs flow over A4 and Letter pages,
as many a page as fit (test_print says what is checked). stats: the
summary page's SVG is valid XML, its bars and axis values agree with the JSON of the same seed,
and the PDF holds every class title and field name. Each keeps an 800 px wide PNG screenshot and
the PDFs in DIR for a person to look at.

Exits 77 (skipped) only when no Chromium can be found.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import tomllib
import unicodedata
import xml.etree.ElementTree as ET

from browser_support import (QUIET_FLAGS, SKIPPED, check, find_chromium, hostile_plugin,
                             pdf_pages, profile_env, report, sandbox_flags)

SVG = "{http://www.w3.org/2000/svg}"

# The paper sizes the cards must print on, as pdfinfo names them.
PAPERS = {"A4": "(A4)", "letter": "(letter)"}

# The runs whose cards are printed: kind, count, seed. An odd count leaves one card on the last
# page.
CARD_RUNS = [("monster", 6, 11), ("human", 3, 5), ("predator", 1, 4294967295)]

# Every field a monster's summary shows, by its label key, and how to read it from a JSON line;
# the labels are those varns-roll --print-rules gives.
MONSTER_FIELDS = (
    [(f"attribute_{i + 1}", lambda j, i=i: j["attributes"][i]) for i in range(7)]
    + [("speed", lambda j: j["attributes"][7]),
       ("creature_score", lambda j: j["creature_score"]),
       ("ppe", lambda j: j["ppe"]),
       ("psionic_points", lambda j: j["psionic_points"]),
       ("mdc", lambda j: j["mdc"]),
       ("size", lambda j: j["size"]),
       ("attacks", lambda j: j["attacks"])]
    + [(f"bonus_{i + 1}", lambda j, i=i: j["bonuses"][i]) for i in range(5)]
    + [("psionic_threshold", lambda j: j["psionic_threshold"])]
    + [(f"extra_bonus_{i + 1}", lambda j, i=i: j["extra_bonuses"][i]) for i in range(9)])
NOT_MONSTER_FIELDS = ["Vitality", "Structure points"]



def run(args, **kwargs):
    result = subprocess.run(args, capture_output=True, timeout=300, **kwargs)
    if result.returncode != 0:
        sys.exit(f"FAILED: {' '.join(map(str, args))} exited with {result.returncode}:\n"
                 f"{result.stderr.decode(errors='replace')}")
    return result.stdout


def find_tools():
    browser = find_chromium()
    if browser is None:
        print("SKIPPED: no Chromium found on PATH (Debian's chromium; tools/setup.sh installs it),"
              " so the HTML pages were not rendered")
        sys.exit(SKIPPED)
    for tool in ("pdftotext", "pdfinfo", "pdftoppm"):
        if shutil.which(tool) is None:
            sys.exit(f"FAILED: {tool} not found (Debian's poppler-utils; tools/setup.sh installs it)")
    return browser


def chromium(browser, page, out_dir, extra):
    """Runs headless Chromium once on `page`, with an empty profile of its own."""
    profile = tempfile.mkdtemp(prefix="chromium-profile-", dir=out_dir)
    try:
        args = ([browser, "--headless", "--disable-quic", "--hide-scrollbars",
                 f"--user-data-dir={profile}"] + QUIET_FLAGS + sandbox_flags())
        run(args + extra + ["file://" + os.path.abspath(page)], env=profile_env(profile))
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def print_pdf(browser, page, pdf, out_dir, paper=None):
    """Prints `page` to `pdf`; with `paper`, on that paper size (the page itself leaves the size
    to the printer)."""
    if paper is not None:
        with open(page, encoding="utf-8") as f:
            html = f.read()
        page = pdf[:-4] + ".html"
        with open(page, "w", encoding="utf-8") as f:
            f.write(html.replace("</style>", f"@page {{ size: {paper}; }}\n</style>", 1))
    chromium(browser, page, out_dir, ["--no-pdf-header-footer", f"--print-to-pdf={pdf}"])


def screenshot(browser, page, png, out_dir, height):
    chromium(browser, page, out_dir, [f"--window-size=800,{height}", f"--screenshot={png}"])
    with open(png, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n" and int.from_bytes(head[16:20], "big") == 800,
          f"{png}: not an 800 px wide PNG")



def squeeze(text):
    """Text without its whitespace and hyphens, ligatures unfolded: line wraps and breaks inside
    words in the PDF do not matter (pdftotext joins "non-" and "normal" over a line end)."""
    return re.sub(r"[\s-]+", "", unicodedata.normalize("NFKC", text))


def page_text(pdf, page):
    return squeeze(run(["pdftotext", "-raw", "-enc", "UTF-8", "-f", str(page), "-l", str(page),
                        pdf, "-"]).decode("utf-8"))


def parse_page(path):
    """The page as XML; also checks that it is self-contained."""
    with open(path, "rb") as f:
        data = f.read()
    data.decode("utf-8")  # raises on invalid UTF-8
    root = ET.fromstring(data)
    check(b'<meta charset="utf-8"/>' in data, f"{path}: no UTF-8 charset")
    for element in root.iter():
        tag = element.tag.split("}")[-1]
        check(tag not in ("script", "link", "img", "iframe", "object", "embed", "image"),
              f"{path}: a <{tag}> element")
        for name, value in element.attrib.items():
            check(name.split("}")[-1] not in ("src", "href") or value.startswith("#"),
                  f"{path}: {tag} {name}={value!r} points outside the page")
            check(not name.startswith("on"), f"{path}: an event handler {name}")
    style = "".join(e.text or "" for e in root.iter("style"))
    check(style != "", f"{path}: no inline style sheet")
    for outside in ("@import", "@font-face"):
        check(outside not in style, f"{path}: {outside} in the style sheet")
    check(re.search(r"url\((?!#)", style) is None, f"{path}: the style sheet fetches a url()")
    return data, root


def json_lines(varns_roll, kind, count, seed):
    out = run([varns_roll, kind, "-n", str(count), "--seed", str(seed), "--format", "json"])
    return [json.loads(line) for line in out.decode("utf-8").splitlines()]


def read_once(title, text):
    """A note's text as the cards show it: without a repeat of its title and "- " after an
    optional leading damage figure ("3d4MD: Horn- Crown" under "Horn" reads "3d4MD, Crown")."""
    colon = text.find(": ")
    figure = text[:colon] if text[:1].isdigit() and colon > 0 and " " not in text[:colon] else ""
    rest = text[len(figure) + 2:] if figure else text
    if not title or not rest.startswith(title + "- "):
        return text
    rest = rest[len(title) + 2:]
    return f"{figure}, {rest}" if figure else rest


def test_cards(varns_roll, browser, out_dir):
    for kind, count, seed in CARD_RUNS:
        name = f"cards-{kind}-{count}-seed{seed}"
        page = os.path.join(out_dir, name + ".html")
        run([varns_roll, kind, "-n", str(count), "--seed", str(seed), "--format", "html",
             "-o", page])
        characters = json_lines(varns_roll, kind, count, seed)
        _, root = parse_page(page)
        cards = [e for e in root.iter() if "card" in (e.get("class") or "").split()]
        check(len(cards) == count, f"{name}: {len(cards)} cards for {count} characters")

        for paper, size_name in PAPERS.items():
            pdf = os.path.join(out_dir, f"{name}-{paper}.pdf")
            print_pdf(browser, page, pdf, out_dir, paper)
            pages, size = pdf_pages(pdf)
            check(size_name in size, f"{pdf}: printed on {size}, not {paper}")
            texts = [page_text(pdf, p) for p in range(1, pages + 1)]
            # The cards flow: each stands whole on the one page that holds its seed line.
            for j in characters:
                index = j["index"]
                seed_line = squeeze(f"seed {seed}, #{index}")
                where = [p for p, t in enumerate(texts) if seed_line in t]
                if not check(len(where) == 1, f"{pdf}: card #{index}'s seed line on pages "
                                              f"{[p + 1 for p in where]}, not on one"):
                    continue
                on = where[0]
                wanted = [j["name"], j["title"]] + [n["title"] for n in j["notes"]] + \
                         [read_once(n["title"], n["text"]) for n in j["notes"] if n["text"]]
                for text in wanted:
                    check(squeeze(text) in texts[on],
                          f"{pdf}: page {on + 1} lacks {text!r} of card #{index}")
    screenshot(browser, os.path.join(out_dir, "cards-monster-6-seed11.html"),
               os.path.join(out_dir, "cards.png"), out_dir, 2000)


def test_hostile_cards(varns_roll, browser, out_dir, plugin, hostile_common):
    """A rules library whose texts hold markup, quotes, entities, controls and invalid bytes:
    the page stays well-formed without an element of their making, and prints them as text."""
    folder = tempfile.mkdtemp(prefix="hostile-", dir=out_dir)
    try:
        hostile = hostile_plugin(plugin, hostile_common, folder)
        page = os.path.join(out_dir, "cards-hostile.html")
        run([varns_roll, "predator", "-n", "2", "--seed", "3", "--format", "html", "-o", page,
             "--plugin", hostile])
        # On poker cards too: long notes go on to more cards, every word inside its card.
        poker = os.path.join(out_dir, "cards-hostile-poker.html")
        run([varns_roll, "predator", "-n", "5", "--seed", "3", "--format", "html", "--card",
             "poker", "-o", poker, "--plugin", hostile])
        sized_run(browser, out_dir, poker, "poker", "A4", *sheet_grid("poker", "A4"), 3, False)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    _, root = parse_page(page)
    check(sum("card" in (e.get("class") or "").split() for e in root.iter()) == 2, f"{page}: not two cards")
    check(not any(e.tag in ("b", "a") for e in root.iter()), f"{page}: an element of a text's")
    pdf = os.path.join(out_dir, "cards-hostile-A4.pdf")
    print_pdf(browser, page, pdf, out_dir, "A4")
    # Eleven long notes a card: each card stands whole on one page.
    pages, _ = pdf_pages(pdf)
    texts = [page_text(pdf, p) for p in range(1, pages + 1)]
    for index in (1, 2):
        where = [p for p, t in enumerate(texts) if squeeze(f"seed 3, #{index}") in t]
        if not check(len(where) == 1, f"{pdf}: card #{index} not on one page"):
            continue
        text = texts[where[0]]
        for shown in ("<script>x</script>", "T\ufffd[2J|<b>", "[link](http://example.com)",
                      'a,"b"', "&amp;", "See Varns: RPG for info"):
            check(squeeze(shown) in text,
                  f"{pdf}: page {where[0] + 1} does not show {shown!r} as text")


def built_in_labels(varns_roll):
    """The built-in labels, by key, as varns-roll --print-rules gives them, each pattern
    ("{attribute_1} strike") made from the labels it names, as the cards show them."""
    labels = tomllib.loads(run([varns_roll, "--print-rules"]).decode("utf-8"))["labels"]
    pattern = re.compile(r"\{(\w+)\}")
    for _ in labels:
        labels = {key: pattern.sub(lambda m: labels.get(m.group(1), m.group(0)), text)
                  for key, text in labels.items()}
    return labels


# The printed cards: each kind's first 30 characters of seeds 1 to 5, on both papers.
PRINT_SEEDS = range(1, 6)
PRINT_COUNT = 30
PRINT_DPI = 50
MARGIN_MM = 8  # the cards' @page margin
PAPER_MM = {"A4": (210, 297), "letter": (215.9, 279.4)}
# Cards a page but the last holds at least, with the built-in labels (a human's card with its
# line of details, each card with its boxes and ruled lines to write on).
LEAST_CARDS = {"monster": 3, "predator": 3, "human": 5}
# A word box's height over its font size (DejaVu Sans, as pdftotext -bbox gives it).
BOX_PER_POINT = 1.1636


def read_pgm(path):
    """A binary PGM's width, height and bytes."""
    with open(path, "rb") as f:
        data = f.read()
    m = re.match(rb"P5\s+(\d+)\s+(\d+)\s+\d+\s", data)
    return int(m.group(1)), int(m.group(2)), data[m.end():]


def page_rows(pdf, paper, png_stem):
    """For each page of `pdf`: which rows of its printable area hold ink. Keeps a PNG of the
    first page beside the PDF for a person to look at."""
    stem = pdf[:-4] + "-gray"
    run(["pdftoppm", "-r", str(PRINT_DPI), "-gray", pdf, stem])
    run(["pdftoppm", "-r", "80", "-png", "-f", "1", "-l", "1", "-singlefile", pdf, png_stem])
    folder = os.path.dirname(pdf)
    pages = sorted(f for f in os.listdir(folder)
                   if f.startswith(os.path.basename(stem) + "-") and f.endswith(".pgm"))
    margin = round(MARGIN_MM / 25.4 * PRINT_DPI)
    rows = []
    for name in pages:
        path = os.path.join(folder, name)
        width, height, pixels = read_pgm(path)
        os.remove(path)
        inked = [min(pixels[y * width:(y + 1) * width]) < 230 for y in range(height)]
        rows.append(inked[margin:height - margin])
    return rows


def bands(inked):
    """The heights of the runs of inked rows: a card's border inks every row it spans."""
    out, start = [], None
    for y, ink in enumerate(inked + [False]):
        if ink and start is None:
            start = y
        elif not ink and start is not None:
            out.append(y - start)
            start = None
    return out


def long_labels_file(varns_roll, out_dir):
    """A rules file that gives every label 32 bytes of words."""
    labels = built_in_labels(varns_roll)
    lines = ["[labels]"]
    for key in labels:
        text = (f"The {key.replace('_', ' ')} of this sheet, named long")[:32].rstrip()
        lines.append(f'{key} = "{text.ljust(32, "x")}"')
    path = os.path.join(out_dir, "long-labels.toml")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return path


def print_run(varns_roll, browser, out_dir, kind, seed, paper, rules):
    """Prints one run's cards on `paper`: per page its card numbers, ink rows and words' least
    font size."""
    name = f"print-{kind}-seed{seed}{'-long' if rules else ''}"
    page = os.path.join(out_dir, name + ".html")  # rolled by test_print
    pdf = os.path.join(out_dir, f"{name}-{paper}.pdf")
    print_pdf(browser, page, pdf, out_dir, paper)
    rows = page_rows(pdf, paper, pdf[:-4])
    pages = []
    for number, inked in enumerate(rows, start=1):
        text = run(["pdftotext", "-f", str(number), "-l", str(number), pdf, "-"]).decode()
        cards = [int(k) for k in re.findall(rf"seed {seed}, #(\d+)", text)]
        boxes = run(["pdftotext", "-bbox", "-f", str(number), "-l", str(number), pdf,
                     "-"]).decode()
        heights = [float(b) - float(a) for a, b in
                   re.findall(r'yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)"', boxes)]
        pages.append({"cards": cards, "inked": inked, "text": squeeze(text),
                      "least_pt": min(heights) / BOX_PER_POINT if heights else 99})
    return pdf, pages


def check_print(pdf, pages, kind, seed, long_labels, characters, summary):
    """The checks of one printed run; adds its figures to `summary`."""
    numbers = [k for p in pages for k in p["cards"]]
    check(sorted(numbers) == list(range(1, PRINT_COUNT + 1)),
          f"{pdf}: seed lines {numbers}, not each card's once")
    for p, page in enumerate(pages, start=1):
        check(page["least_pt"] >= 6.95, f"{pdf}: page {p} prints text of {page['least_pt']:.2f}pt")
        height = len(page["inked"])
        for band in bands(page["inked"]):
            check(band <= height / 2, f"{pdf}: page {p}: a card {band / height:.0%} of the page")
        for index in page["cards"]:
            last = characters[index - 1]["notes"][-1]
            tail = squeeze(last["text"] or last["title"])
            check(tail in page["text"], f"{pdf}: card #{index} splits: its last note is not on "
                                        f"page {p}, where it starts")
    body = pages[:-1]
    blank = [1 - sum(page["inked"]) / len(page["inked"]) for page in body]
    summary.append((kind, seed, long_labels, len(pages), blank,
                    [len(page["cards"]) for page in pages]))
    if long_labels:
        return
    for p, page in enumerate(body, start=1):
        check(len(page["cards"]) >= LEAST_CARDS[kind],
              f"{pdf}: page {p} holds {len(page['cards'])} cards, fewer than "
              f"{LEAST_CARDS[kind]}")
        check(blank[p - 1] <= 0.35, f"{pdf}: page {p} is {blank[p - 1]:.0%} blank")
    if blank:
        check(sum(blank) / len(blank) <= 0.25,
              f"{pdf}: the pages but the last are {sum(blank) / len(blank):.0%} blank on average")


def test_print(varns_roll, browser, out_dir):
    """The cards flow over the pages: with the built-in labels, every page but the last holds at
    least three monster cards (five human ones), and those pages are at most 25% blank on average
    and none more than 35%; with 32-byte labels no card splits over a page and none takes more
    than half a page; no text prints below 7pt."""
    import concurrent.futures
    rules = long_labels_file(varns_roll, out_dir)
    jobs = []
    for kind in LEAST_CARDS:
        for seed in PRINT_SEEDS:
            for long_labels in (False, True):
                for paper in PAPER_MM:
                    jobs.append((kind, seed, paper, rules if long_labels else None))
    for kind in LEAST_CARDS:  # each page rolled once before the prints share it
        for seed in PRINT_SEEDS:
            for rolled_with in (None, rules):
                name = f"print-{kind}-seed{seed}{'-long' if rolled_with else ''}.html"
                run([varns_roll, kind, "-n", str(PRINT_COUNT), "--seed", str(seed), "--format",
                     "html", "-o", os.path.join(out_dir, name)] +
                    (["--rules", rolled_with] if rolled_with else []))
    characters = {(kind, seed): json_lines(varns_roll, kind, PRINT_COUNT, seed)
                  for kind in LEAST_CARDS for seed in PRINT_SEEDS}
    summary = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda job: (job, print_run(varns_roll, browser, out_dir, *job)),
                                jobs))
    for (kind, seed, paper, rules_file), (pdf, pages) in results:
        check_print(pdf, pages, kind, seed, rules_file is not None, characters[(kind, seed)],
                    summary)
    # No label broken inside a word: in each PDF's text, as many whole copies of each label
    # word as the cards hold, and at 390 px in the browser.
    for (kind, seed, paper, rules_file), (pdf, pages) in results:
        page = pdf[:pdf.rindex("-")] + ".html"
        labels = [w for card in label_words(page) for w in card]
        words = [w for p in range(1, len(pages) + 1) for w in pdf_words(pdf, p)]
        check_whole_labels(pdf, "all", words, labels, [])
    flow_pages = sorted({pdf[:pdf.rindex("-")] + ".html" for _, (pdf, _) in results})
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        measured = list(pool.map(lambda page: (page, browser_labels(browser, page, out_dir)),
                                 flow_pages))
    for page, m in measured:
        check(not m["broken"], f"{page} at 390 px: labels broken inside {m['broken']}")
        check(not m["wide"], f"{page} at 390 px: labels wider than their cells {m['wide']}")
    with open(os.path.join(out_dir, "print-summary.txt"), "w", encoding="utf-8") as f:
        for (kind, seed, long_labels, count, blank, cards), job in zip(summary, results):
            mean = sum(blank) / len(blank) if blank else 0
            f.write(f"{kind} seed {seed} {job[0][2]}{' 32-byte labels' if long_labels else ''}: "
                    f"{count} pages, cards a page {cards}, blank but the last: mean {mean:.0%}, "
                    f"most {max(blank, default=0):.0%}\n")


# Cards of a size: cards a page on each paper (across, down), and the page's grid in mm.
SIZED = {"poker": (2.5, 3.5), "index3x5": (5, 3), "index4x6": (6, 4)}
SIZED_KINDS = {"monster": 9, "human": 9}  # characters a run
PT_PER_MM = 72 / 25.4


def sheet_grid(card, paper):
    """Where the cards stand on a sheet, as the html format lays them out: across, down, left
    and top in pt, a card's width and height in pt."""
    width_mm, height_mm = PAPER_MM[paper]
    height_mm -= 1  # a sheet is 1mm shorter than its paper
    w, h = (x * 25.4 for x in SIZED[card])
    across, down = int((width_mm - 10) // w), int((height_mm - 10) // h)
    left, top = (width_mm - across * w) / 2, (height_mm - down * h) / 2
    return across, down, left * PT_PER_MM, top * PT_PER_MM, w * PT_PER_MM, h * PT_PER_MM


def label_words(page_path):
    """Each card's label words (of the cells), in the page's order of cards."""
    _, root = parse_page(page_path)
    cards = []
    for card in root.iter("article"):
        words = []
        for dl in card.iter("dl"):
            if "cells" in (dl.get("class") or "").split():
                for dt in dl.iter("dt"):
                    words += [w for w in "".join(dt.itertext()).split() if len(w) > 1]
        cards.append(words)
    return cards


def pdf_words(pdf, page):
    """The words pdftotext finds on `page`, each with its box in pt."""
    boxes = run(["pdftotext", "-bbox", "-f", str(page), "-l", str(page), pdf, "-"]).decode()
    return [(html_unescape(w), float(a), float(b), float(c), float(d)) for a, b, c, d, w in
            re.findall(r'<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" '
                       r'yMax="([0-9.]+)">([^<]*)</word>', boxes)]


def html_unescape(text):
    import html
    return html.unescape(text)


def check_whole_labels(pdf, page, words, labels, summary_broken):
    """Every label word of the page's cards stands whole in the PDF's text: as many whole
    copies of it as the cards' labels hold."""
    found = {}
    for w, *_ in words:
        found[w] = found.get(w, 0) + 1
    wanted = {}
    for word in labels:
        wanted[word] = wanted.get(word, 0) + 1
    for word, n in wanted.items():
        if not check(found.get(word, 0) >= n,
                     f"{pdf}: page {page}: the label word {word!r} stands whole "
                     f"{found.get(word, 0)} times, not {n}: broken inside"):
            summary_broken.append(word)


def browser_labels(browser, page, out_dir, width=390):
    """Renders `page` at `width` px with a measuring script added to a copy: the label words
    (of the cells) that break over lines, and the labels wider than their cells."""
    with open(page, encoding="utf-8") as f:
        html = f.read()
    script = """<script>
document.addEventListener("DOMContentLoaded", () => {
  const broken = [], wide = [];
  for (const dt of document.querySelectorAll(".cells dt")) {
    if (dt.scrollWidth > dt.clientWidth + 1) wide.push(dt.textContent);
    const node = dt.firstChild;
    if (!node) continue;
    const text = node.textContent;
    let at = 0;
    for (const word of text.split(" ")) {
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + word.length);
      const tops = new Set([...range.getClientRects()].map(r => Math.round(r.top)));
      if (word.length > 1 && tops.size > 1) broken.push(word);
      at += word.length + 1;
    }
  }
  const out = document.createElement("pre");
  out.id = "measured";
  out.textContent = JSON.stringify({broken, wide,
                                    labels: document.querySelectorAll(".cells dt").length});
  document.body.appendChild(out);
});
</script>"""
    copy = page[:-5] + f"-{width}px.html"
    with open(copy, "w", encoding="utf-8") as f:
        f.write(html.replace("</head>", script + "</head>", 1))
    profile = tempfile.mkdtemp(prefix="chromium-profile-", dir=out_dir)
    try:
        args = ([browser, "--headless", "--disable-quic", "--hide-scrollbars",
                 f"--user-data-dir={profile}"] + QUIET_FLAGS + sandbox_flags() +
                [f"--window-size={width},2000", "--dump-dom", "file://" + os.path.abspath(copy)])
        dom = run(args, env=profile_env(profile)).decode()
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    m = re.search(r'<pre id="measured">(.*?)</pre>', dom, re.S)
    if not check(m is not None, f"{copy}: the measuring script left nothing"):
        return {"broken": [], "wide": [], "labels": 0}
    return json.loads(html_unescape(m.group(1)))


def test_sized(varns_roll, browser, out_dir):
    """Cards of each size on A4 and Letter over seeds 1 to 5: as many cards a page as the grid
    holds (poker: 9), each card's words inside its own cell of the grid (none split, none cut),
    no label broken inside a word (in the PDF's text, and at 390 px in the browser), boxes to
    write in on every character; the figures in sized-summary.txt."""
    import concurrent.futures
    rules = long_labels_file(varns_roll, out_dir)
    jobs = []
    for card in SIZED:
        for paper in PAPER_MM:
            for kind, count in SIZED_KINDS.items():
                for seed in PRINT_SEEDS:
                    for rules_file in (None, rules):
                        name = (f"sized-{card}-{paper}-{kind}-seed{seed}"
                                f"{'-long' if rules_file else ''}")
                        page = os.path.join(out_dir, name + ".html")
                        run([varns_roll, kind, "-n", str(count), "--seed", str(seed),
                             "--format", "html", "--card", card, "--paper", paper.lower(),
                             "-o", page] + (["--rules", rules_file] if rules_file else []))
                        jobs.append((page, card, paper, *sheet_grid(card, paper), seed,
                                     rules_file is not None))
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        lines = list(pool.map(lambda job: sized_run(browser, out_dir, *job), jobs))
    with open(os.path.join(out_dir, "sized-summary.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def sized_run(browser, out_dir, page, card, paper, across, down, left, top, w, h, seed, long):
    """One run's cards of a size, printed and measured: its line of sized-summary.txt."""
    with open(page, encoding="utf-8") as f:
        html = f.read()
    characters = len(set(re.findall(rf"seed {seed}, #(\d+)", html)))
    boxes = html.count('<p class="boxes">')
    check(boxes >= characters, f"{page}: {boxes} rows of boxes for {characters} characters")
    labels = label_words(page)
    pdf = page[:-5] + ".pdf"
    print_pdf(browser, page, pdf, out_dir)
    pages, size = pdf_pages(pdf)
    check(PAPERS[paper] in size, f"{pdf}: printed on {size}, not {paper}")
    a_page = across * down
    check(pages == (len(labels) + a_page - 1) // a_page,
          f"{pdf}: {pages} pages for {len(labels)} cards of {a_page} a page")
    broken = []
    per_page = []
    for p in range(1, pages + 1):
        words = pdf_words(pdf, p)
        on_page = labels[(p - 1) * a_page:p * a_page]
        per_page.append(len(on_page))
        check_whole_labels(pdf, p, words, [x for c in on_page for x in c], broken)
        # Every word inside one card's cell of the grid: none crosses a cut, none runs off.
        for word, x0, y0, x1, y1 in words:
            col, row = int((x0 - left) // w), int((y0 - top) // h)
            inside = (0 <= col < across and 0 <= row < down and
                      x1 <= left + (col + 1) * w + 0.5 and y1 <= top + (row + 1) * h + 0.5)
            check(inside, f"{pdf}: page {p}: {word!r} at ({x0:.0f}, {y0:.0f}) crosses a cut")
        # The page's cards as the grid holds them: its seed lines, one a card.
        seed_lines = " ".join(x[0] for x in words).count(f"seed {seed},")
        check(seed_lines == len(on_page),
              f"{pdf}: page {p} shows {seed_lines} cards' seed lines, not {len(on_page)}")
    measured = browser_labels(browser, page, out_dir)
    check(not measured["broken"], f"{page} at 390 px: labels broken inside {measured['broken']}")
    check(not measured["wide"], f"{page} at 390 px: labels wider than their cells {measured['wide']}")
    return (f"{card} {paper} seed {seed}{' 32-byte labels' if long else ''}: {len(labels)} cards "
            f"on {pages} pages, cards a page {per_page}, label words broken in the PDF "
            f"{len(broken)}, at 390 px {len(measured['broken'])} of {measured['labels']} labels")


def test_stats(varns_roll, browser, out_dir):
    count, seed = 1000, 11
    labels = built_in_labels(varns_roll)
    fields = [(labels[key], value) for key, value in MONSTER_FIELDS] + \
             [("Notes", lambda j: len(j["notes"]))]
    page = os.path.join(out_dir, "stats-monster.html")
    run([varns_roll, "monster", "--stats", "-n", str(count), "--seed", str(seed), "--format",
         "html", "-o", page])
    characters = json_lines(varns_roll, "monster", count, seed)
    data, root = parse_page(page)

    # Every <svg> element stands on its own as XML, with its namespace.
    sources = re.findall(rb"<svg\b.*?</svg>", data, re.S)
    svgs = [ET.fromstring(s) for s in sources]
    check(all(s.tag == SVG + "svg" for s in svgs), "an <svg> without the SVG namespace")
    check(len(svgs) == 1 + len(fields),
          f"{len(svgs)} SVG charts, not one for the classes and one per field")

    def texts(svg):
        return [t.text for t in svg.iter(SVG + "text")]

    classes = {}
    for j in characters:
        classes[j["title"]] = classes.get(j["title"], 0) + 1
    class_texts = texts(svgs[0]) if svgs else []
    for title, n in classes.items():
        check(title in class_texts, f"class chart lacks {title}")
        check(f"{n} ({100 * n / count:.1f}%)" in class_texts,
              f"class chart lacks the count of {title}: {n}")

    figures = {}
    for figure in root.iter("figure"):
        figures.setdefault(figure.find("figcaption/b").text, figure)
    for label in NOT_MONSTER_FIELDS:
        check(label not in figures, f"a chart of {label}, which a monster never writes")
    for label, value in fields:
        if not check(label in figures, f"no chart of {label}"):
            continue
        values = [value(j) for j in characters]
        svg = figures[label].find(SVG + "svg")
        axis = texts(svg)
        bars = [int(t.text.rsplit(": ", 1)[1]) for t in svg.iter(SVG + "title")]
        check(sum(bars) == count, f"{label}: the bars add up to {sum(bars)}, not {count}")
        check(str(min(values)) in axis and str(max(values)) in axis,
              f"{label}: the axis lacks min {min(values)} or max {max(values)}: {axis}")
        check(str(max(bars)) in axis, f"{label}: the count axis lacks the fullest bar")
        caption = "".join(figures[label].find("figcaption").itertext())
        mean = sum(values) / count
        check(f"min {min(values)}, mean {mean:.2f}, max {max(values)}" in caption,
              f"{label}: caption {caption!r}")

    pdf = os.path.join(out_dir, "stats-monster-A4.pdf")
    print_pdf(browser, page, pdf, out_dir, "A4")
    pages, _ = pdf_pages(pdf)
    text = "".join(page_text(pdf, p) for p in range(1, pages + 1))
    for name in list(classes) + [label for label, _ in fields]:
        check(squeeze(name) in text, f"{pdf} lacks {name!r}")
    screenshot(browser, page, os.path.join(out_dir, "stats.png"), out_dir, 2400)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page", choices=("cards", "stats", "print"))
    parser.add_argument("--varns-roll", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--plugin", help="cards: the built plug-in, for the hostile rules library")
    parser.add_argument("--hostile-common", help="cards: a hostile rules library to load")
    args = parser.parse_args()
    browser = find_tools()
    os.makedirs(args.out, exist_ok=True)
    if args.page == "cards":
        test_cards(args.varns_roll, browser, args.out)
        if args.plugin and args.hostile_common:
            test_hostile_cards(args.varns_roll, browser, args.out, args.plugin,
                               args.hostile_common)
    elif args.page == "print":
        test_print(args.varns_roll, browser, args.out)
        test_sized(args.varns_roll, browser, args.out)
    else:
        test_stats(args.varns_roll, browser, args.out)
    return report(f"passed: {args.page}, rendered by {browser}; PDFs and screenshot in {args.out}")


if __name__ == "__main__":
    sys.exit(main())
