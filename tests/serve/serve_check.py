#!/usr/bin/env python3
"""varns-roll serve over loopback: what it answers, what it refuses, and that it leaves no child.

  serve_check.py safety COMMAND...   the Host check, methods, paths, sizes, the security
                                     headers, bad queries, HEAD
  serve_check.py rolls COMMAND...    pages and downloads against the command line, the seed
                                     redirect, a plug-in that does not load
  serve_check.py limits COMMAND...   the workers: the queue (503), the time bound (504), a
                                     crash (500), a client that leaves, each costing only its
                                     request; other sites' requests (403); every ending signal
                                     stopping it cleanly; 1,000 idle or slow connections; the
                                     header's time (Linux: reads /proc)
  serve_check.py smoke COMMAND...    the Windows build under wine: pages, downloads as the
                                     command line writes them (a class title with spaces
                                     through CreateProcessW), refusals, a stop on SIGINT

COMMAND runs varns-roll (under wine for the Windows build). Requests go to 127.0.0.1 or ::1
only.
"""
import atexit
import html
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

failures = []
# How many times longer than in a plain build a wait may take (the sanitized builds are slower);
# set by the build as VARNSGEN_TEST_TIME_FACTOR. A bound that is reached still fails the test.
TIME_FACTOR = int(os.environ.get("VARNSGEN_TEST_TIME_FACTOR", "1"))


def waited(seconds):
    """A wait of `seconds` in a plain build, scaled by the time factor."""
    return seconds * TIME_FACTOR


SECURITY = {
    "content-security-policy": "default-src 'none'; style-src 'unsafe-inline'; img-src data:; "
                               "frame-ancestors 'none'",
    "x-content-type-options": "nosniff",
    "referrer-policy": "no-referrer",
}


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


class Server:
    """varns-roll serve on a free port; stopped with SIGTERM by stop()."""

    def __init__(self, command, *options, env=None, preexec=None):
        self.process = subprocess.Popen(command + ["serve", "--port", "0", *options],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                                        preexec_fn=preexec)
        line = self.process.stdout.readline().decode()
        match = re.fullmatch(r"http://127\.0\.0\.1:(\d+)/\r?\n", line)
        if not match:
            self.process.kill()
            sys.exit(f"FAILED: serve printed {line!r}, not its URL:\n"
                     f"{self.process.stderr.read().decode(errors='replace')}")
        self.port = int(match.group(1))
        atexit.register(self.kill)  # should a check raise before stop()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def stop(self, sig=signal.SIGTERM):
        self.process.send_signal(sig)
        try:
            status = self.process.wait(timeout=waited(20))
        except subprocess.TimeoutExpired:
            self.process.kill()
            status = f"killed after {waited(20)} s"
        check(status == 0, f"serve ended with {status} on {signal_name(sig)}")
        return status


def raw(port, data, family=socket.AF_INET, address="127.0.0.1"):
    """Sends `data` as it is and reads the answer to its end: (status, headers, body)."""
    with socket.socket(family, socket.SOCK_STREAM) as s:
        s.settimeout(waited(320))  # a sanitized build rolls a million characters slowly
        s.connect((address, port))
        s.sendall(data)
        chunks = []
        while True:
            try:
                chunk = s.recv(65536)
            except ConnectionResetError:
                break
            if not chunk:
                break
            chunks.append(chunk)
    answer = b"".join(chunks)
    head, _, body = answer.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    if not lines[0].startswith("HTTP/1.1 "):
        return None, {}, answer
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    return int(lines[0].split()[1]), headers, body


def get(port, target, method="GET", host=None, extra=""):
    host = host if host is not None else f"127.0.0.1:{port}"
    host_line = f"Host: {host}\r\n" if host != "" else ""
    return raw(port, f"{method} {target} HTTP/1.1\r\n{host_line}{extra}Connection: close\r\n\r\n"
                     .encode())


def message(body):
    found = re.search(rb'<p class="message" id="message"[^>]*>(.*?)</p>', body, re.S)
    return html.unescape(found.group(1).decode()) if found else None


def test_safety(command):
    server = Server(command)
    port = server.port
    ok, headers, _ = get(port, "/")
    check(ok == 200, f"/ answered {ok}")
    for name, value in SECURITY.items():
        check(headers.get(name) == value, f"/: header {name} is {headers.get(name)!r}")

    # (what, request bytes, wanted status)
    big = "a" * 9000
    cases = [
        ("a foreign Host", f"GET / HTTP/1.1\r\nHost: example.com:{port}\r\n\r\n", 421),
        ("a rebinding name on our port", f"GET / HTTP/1.1\r\nHost: attacker.test:{port}\r\n\r\n",
         421),
        ("another port", f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{port + 1}\r\n\r\n", 421),
        ("no port", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 421),
        ("no Host", "GET / HTTP/1.0\r\n\r\n", 400),
        ("two Hosts", f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nHost: example.com\r\n\r\n",
         400),
        ("a POST", f"POST / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nContent-Length: 3\r\n\r\nx=1",
         405),
        ("a PUT", f"PUT /roll HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nContent-Length: 0\r\n\r\n",
         405),
        ("a path with ..", f"GET /../../etc/passwd HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n",
         404),
        ("an escaped ..", f"GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\nHost: localhost:{port}\r\n\r\n",
         404),
        ("a file beside the program", f"GET /varns-roll HTTP/1.1\r\nHost: [::1]:{port}\r\n\r\n",
         404),
        ("an oversized query", f"GET /roll?kind={big} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n",
         414),
        ("oversized headers",
         f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nX-Pad: {big}\r\n\r\n", 431),
        ("a GET with a body",
         f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nContent-Length: 2\r\n\r\nab", 400),
        ("lines ended by a bare LF", f"GET / HTTP/1.1\nHost: 127.0.0.1:{port}\n\n", 400),
        ("two Content-Lengths", f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
         "Content-Length: 0\r\nContent-Length: 0\r\n\r\n", 400),
        ("two Content-Lengths that differ", f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
         "Content-Length: 0\r\nContent-Length: 1\r\n\r\n", 400),
    ] + [
        (f"Transfer-Encoding: {coding}", f"GET /roll?seed=1 HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
         f"Transfer-Encoding: {coding}\r\n\r\n{body}", 400)
        for coding, body in (("xchunked", ""), ("identity", ""), ("chunked", "0\r\n\r\n"),
                             ("gzip, chunked", "0\r\n\r\n"))
    ]
    for what, request, wanted in cases:
        request = request.replace("\r\n\r\n", "\r\nConnection: close\r\n\r\n", 1)
        status, headers, body = raw(port, request.encode())
        check(status == wanted, f"{what}: status {status}, not {wanted}")
        check(message(body), f"{what}: no page with a message")
        check(b"root:" not in body, f"{what}: the answer holds a system file")
        for name, value in SECURITY.items():
            check(headers.get(name) == value, f"{what}: header {name} is {headers.get(name)!r}")
    status, headers, _ = get(port, "/", method="DELETE")
    check(headers.get("allow") == "GET, HEAD", f"405 without Allow: GET, HEAD: {headers}")

    # Each name the server answers for, over both loopback addresses.
    for family, address in ((socket.AF_INET, "127.0.0.1"), (socket.AF_INET6, "::1")):
        for host in (f"127.0.0.1:{port}", f"[::1]:{port}", f"LocalHost:{port}"):
            status, _, _ = raw(port, f"GET / HTTP/1.1\r\nHost: {host}\r\nConnection: close\r\n\r\n"
                               .encode(), family, address)
            check(status == 200, f"Host {host} over {address}: {status}")

    # Bad queries: 400 with the command line's own words.
    for query, wanted in [
        ("kind=dragon&seed=1", "unknown kind 'dragon': choose human, predator or monster"),
        ("n=0&seed=1", "n 0: not within 1 to 100"),
        ("n=101&seed=1", "n 101: not within 1 to 100"),
        ("n=1e3&seed=1", "n 1e3: not a decimal number"),
        ("seed=4294967296", "seed 4294967296: not within 0 to 4294967295"),
        ("seed=-1", "seed -1: not a decimal number"),
        ("class=x&seed=1", "class 'x' names none of the classes"),
        ("class=%22Sorc%22+%26+co&seed=1", "class '\"Sorc\" & co' names none"),
        ("kind=human&class=sorcerer&seed=1", "class chooses a monster class, not a human"),
        ("format=sheet&seed=1", "unknown format 'sheet': choose json, csv or markdown"),
        ("n=2&index=1&seed=1", "index shows one character: drop n"),
        ("colour=red", "unknown parameter 'colour'"),
        ("n=1&n=2", "parameter 'n' given more than once"),
        ("class=%zz", "not followed by two hex digits"),
    ]:
        status, _, body = get(port, "/roll?" + query)
        text = message(body) or ""
        check(status == 400 and wanted in text, f"/roll?{query}: {status} {text!r}")
    status, _, body = get(port, "/stats?n=1000001&seed=1")
    check(status == 400 and "n 1000001: not within 1 to 1000000" in (message(body) or ""),
          f"/stats n=1000001: {status}")

    check_half_close(port)
    check_page(command, port)

    # HEAD: the same status and length, no body (a download: a page's "roll again" seed varies).
    _, got, body = get(port, "/roll?n=2&seed=5&format=csv")
    status, head, head_body = get(port, "/roll?n=2&seed=5&format=csv", method="HEAD")
    check(status == 200 and head.get("content-length") == str(len(body)) and head_body == b"",
          f"HEAD: {status}, length {head.get('content-length')} for {len(body)}, "
          f"{len(head_body)} bytes of body")
    server.stop()


def page_file(program):
    """varns-roll.html where the server looks for it from `program`, or None."""
    folder = os.path.dirname(os.path.abspath(program))
    for place in ("../share/varnsgen/varns-roll.html", "varns-roll.html",
                  "../page/varns-roll.html"):
        if os.path.isfile(os.path.join(folder, place)):
            return os.path.join(folder, place)
    return None


def check_page(command, port):
    """The page file as it is, under its own meta policy; a clear 404 where it was not built."""
    status, headers, body = get(port, "/varns-roll.html?kind=monster")
    place = page_file(command[-1])
    if place is None:
        text = message(body) or ""
        check(status == 404 and "varns-roll.html" in text and "Looked for" in text,
              f"/varns-roll.html without the page: {status} {text!r}")
        check(headers.get("content-security-policy") == SECURITY["content-security-policy"],
              "/varns-roll.html's 404 lacks the server's policy")
        print("varns-roll.html is not built here: its 404 checked only")
        return
    with open(place, "rb") as f:
        wanted = f.read()
    meta = re.search(rb'<meta http-equiv="Content-Security-Policy" content="([^"]*)">', wanted)
    check(status == 200 and body == wanted,
          f"/varns-roll.html: {status}, {len(body)} bytes for {place}'s {len(wanted)}")
    check(meta is not None and "script-src 'sha256-" in meta.group(1).decode(),
          f"{place} has no hashed script policy")
    check(meta is not None and headers.get("content-security-policy") == meta.group(1).decode(),
          f"/varns-roll.html's policy {headers.get('content-security-policy')!r}")
    check(headers.get("content-type") == "text/html; charset=utf-8",
          f"/varns-roll.html's type {headers.get('content-type')!r}")


def half_closed(port, target, version="1.1"):
    """Sends a request, then closes the sending half of the connection (as `nc -N` does) and
    reads the answer to its end: (status, body) of the final answer, interim ones skipped."""
    with socket.create_connection(("127.0.0.1", port)) as s:
        s.settimeout(waited(60))
        s.sendall(f"GET {target} HTTP/{version}\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode())
        s.shutdown(socket.SHUT_WR)
        chunks = []
        while chunk := s.recv(65536):
            chunks.append(chunk)
    answer = b"".join(chunks)
    while re.match(rb"HTTP/1\.1 1\d\d ", answer):
        answer = answer.partition(b"\r\n\r\n")[2]
    head, _, body = answer.partition(b"\r\n\r\n")
    match = re.match(rb"HTTP/1\.1 (\d+) ", head)
    return (int(match.group(1)) if match else None), body


def check_half_close(port):
    """A client that closes its sending half after the request gets its whole answer."""
    for target in ("/", "/roll?kind=monster&n=3&seed=4&format=json",
                   "/stats?kind=human&n=2000&seed=4", "/roll?n=0&seed=1"):
        for version in ("1.1", "1.0"):
            status, body = half_closed(port, target, version)
            wanted = 400 if "n=0" in target else 200
            check(status == wanted and len(body) > 0,
                  f"half-closed HTTP/{version} {target}: {status}, {len(body)} bytes")
    _, whole = raw(port, f"GET /roll?kind=monster&n=3&seed=4&format=json HTTP/1.1\r\n"
                         f"Host: 127.0.0.1:{port}\r\nConnection: close\r\n\r\n".encode())[::2]
    check(half_closed(port, "/roll?kind=monster&n=3&seed=4&format=json")[1] == whole,
          "a half-closed client's download differs from a whole connection's")


def cli(command, *arguments):
    return subprocess.run(command + list(arguments), capture_output=True, check=True,
                          timeout=waited(120)).stdout


def check_rules(command, native, private_copy_in_tmpdir):
    """A rules file is read once at start-up; every roll takes that content, whatever happens to
    the file on disk later. `native` gives a file's path as the program takes it. Where the
    server makes its private copy under TMPDIR (Linux), none is left after it stops."""
    folder = tempfile.mkdtemp(prefix="serve-rules-")
    try:
        path = os.path.join(folder, "mine.toml")
        rules = native(path)
        built_in = cli(command, "--print-rules").decode()
        check("Gnaws ore and stone" in built_in, "the built-in rules lack a food row")
        with open(path, "w", encoding="utf-8") as f:
            f.write(built_in.replace("Gnaws ore and stone", "Eats only moonlight")
                    .replace('attribute_1 = "Sinew"', 'attribute_1 = "Might"')
                    .replace('# "Monstrous Master Sorcerer" = "Monstrous Master Sorcerer"',
                             '"Monstrous Master Sorcerer" = "Cinder Sorcerer"'))
        query = "/roll?kind=monster&n=20&seed=5&format=markdown"
        arguments = ["monster", "-n", "20", "--seed", "5", "--format", "markdown"]
        want = cli(command, *arguments, "--rules", rules)
        check(b"Eats only moonlight" in want and b"Might" in want, "the rules file changes nothing")
        tmp = os.path.join(folder, "tmp")
        os.mkdir(tmp)
        server = Server(command, "--rules", rules, env=dict(os.environ, TMPDIR=tmp))
        status, _, body = get(server.port, query)
        check(status == 200 and body == want, f"--rules: {status}, not the command's output")
        # The form offers a class by the file's own title, the built-in one beside it.
        status, _, form = get(server.port, "/")
        check(b'<option value="Monstrous Master Sorcerer">Cinder Sorcerer (Monstrous Master '
              b'Sorcerer)</option>' in form, "the form does not offer the file's class title")
        with open(path, "w", encoding="utf-8") as f:
            f.write(built_in.replace("Gnaws ore and stone", "Eats only sunlight"))
        status, _, body = get(server.port, query)
        check(status == 200 and body == want, "a change to the rules file reached the server")
        # The pages name the file and its digest, and a set made with other rules is refused.
        digest = re.search(r"\bmine\.toml ([0-9a-f]{12})\b", want.decode())
        status, _, body = get(server.port, "/")
        check(digest is not None and
              f"Rules: mine.toml, digest <code>{digest.group(1)}</code>".encode() in body,
              "the form does not name the rules file and its digest")
        status, _, body = get(server.port, "/roll?n=1&seed=1&keep=human:1:1&rules=" +
                              "0" * 12)
        check(status == 400 and "this server rolls with mine.toml" in (message(body) or ""),
              f"a set of other rules: {status} {message(body)!r}")
        if private_copy_in_tmpdir:
            check(len(os.listdir(tmp)) == 1, f"no private copy of the rules: {os.listdir(tmp)}")
        server.stop(signal.SIGINT)
        if private_copy_in_tmpdir:
            check(os.listdir(tmp) == [], f"left after the server stopped: {os.listdir(tmp)}")
        with open(path, "w", encoding="utf-8") as f:
            f.write("[tables.nonesuch]\nrows = 1\n")
        result = subprocess.run(command + ["serve", "--port", "0", "--rules", rules],
                                capture_output=True, timeout=waited(60))
        check(result.returncode == 2 and b"mine.toml:" in result.stderr,
              f"serve with a bad rules file: {result.returncode} {result.stderr!r}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def test_rolls(command):
    server = Server(command, "--timeout", "300")  # a million rolls take long when sanitized
    port = server.port
    # A roll without a seed: 303 to the address with the seed the server drew.
    status, headers, _ = get(port, "/roll?kind=monster&class=sorcer&n=3&seed=")
    location = headers.get("location", "")
    check(status == 303 and re.fullmatch(
        r"/roll\?kind=monster&class=Monstrous%20Master%20Sorcerer&n=3&seed=\d+", location),
        f"a roll without a seed: {status} to {location!r}")
    status, headers, _ = get(port, "/stats?kind=human")
    check(status == 303 and re.fullmatch(r"/stats\?kind=human&n=1000&seed=\d+",
                                         headers.get("location", "")),
          f"a summary without a seed: {status} {headers.get('location')!r}")

    # Downloads are the command line's output byte for byte, with a file name.
    for fmt, name, extension in (("json", "json", "jsonl"), ("csv", "csv", "csv"),
                                 ("markdown", "markdown", "md")):
        status, headers, body = get(port, f"/roll?kind=predator&n=3&seed=12&format={fmt}")
        want = cli(command, "predator", "-n", "3", "--seed", "12", "--format", name)
        check(status == 200 and body == want, f"format={fmt}: {status}, not the command's output")
        check(headers.get("content-disposition") ==
              f'attachment; filename="predator-seed-12.{extension}"',
              f"format={fmt}: {headers.get('content-disposition')!r}")

    # One table: its downloads are `varns-roll table`'s output byte for byte, its page the
    # sheet's lines escaped, and a name it has not is the form again with the command's message.
    for fmt, extension in (("json", "jsonl"), ("csv", "csv"), ("markdown", "md")):
        status, headers, body = get(port, f"/table?name=weakness&n=4&seed=12&format={fmt}")
        want = cli(command, "table", "weakness", "-n", "4", "--seed", "12", "--format", fmt)
        check(status == 200 and body == want, f"table format={fmt}: {status}, not the command's")
        check(headers.get("content-disposition") ==
              f'attachment; filename="weakness-seed-12.{extension}"',
              f"table format={fmt}: {headers.get('content-disposition')!r}")
    status, _, body = get(port, "/table?name=human_manner&n=3&seed=12")
    lines = cli(command, "table", "human_manner", "-n", "3", "--seed", "12").decode()
    shown = re.search(r'<pre class="table" id="results">([^<]*)</pre>', body.decode())
    check(status == 200 and shown is not None and html.unescape(shown.group(1)) == lines,
          f"the table's page: {status}, not the command's lines")
    status, headers, _ = get(port, "/table?name=weakness&n=2")
    check(status == 303 and headers.get("location", "").startswith("/table?name=weakness&n=2&seed="),
          f"a table without a seed: {status} {headers.get('location')!r}")
    status, _, body = get(port, "/table?name=weaknes&n=2&seed=1")
    check(status == 400 and message(body) == "no table 'weaknes': did you mean weakness?",
          f"an unknown table: {status} {message(body)!r}")

    # A page is the command line's html with the page's chrome, which it can ask for too.
    path = "/roll?kind=monster&class=Monstrous%20Master%20Sorcerer&n=2&seed=7"
    status, _, body = get(port, path)
    want = cli(command, "monster", "--class", "sorcerer", "-n", "2", "--seed", "7", "--format",
               "html", "--serve-page", path)
    check(status == 200 and body == want, f"{path}: {status}, not the command's page")
    page = body.decode()
    digest = re.search(r'id="rules">Rules: the built-in rules, digest <code>([0-9a-f]{12})</code>',
                       page)
    check(digest is not None, "the page does not name the rules in use")
    digest = digest.group(1) if digest else ""
    links = re.findall(r'<p class="seed"><a href="/roll\?kind=monster&amp;class=Monstrous%20Master'
                       r'%20Sorcerer&amp;index=(\d+)&amp;seed=7&amp;rules=' + digest +
                       r'">seed 7, #(\d+)</a>', page)
    check(len(links) == 2 and all(a == b for a, b in links), f"cards' links to themselves: {links}")
    check(len(re.findall(r'<article class="card">', page)) == 2, "not two cards")
    again = re.search(r'<a href="(/roll\?kind=monster&amp;class=Monstrous%20Master%20Sorcerer'
                      r'&amp;n=2&amp;rules=[0-9a-f]{12})">Roll again</a>', page)
    check(again is not None, "no roll again link")
    if again:
        status, headers, _ = get(port, html.unescape(again.group(1)))
        check(status == 303 and "seed=" in headers.get("location", ""),
              f"roll again: {status} {headers.get('location')!r}")

    # A set: kept characters and new ones; its downloads are pick's output of the same set.
    kept = ["human:11:1", "monster:7:2"]
    query = f"kind=predator&n=2&seed=5&keep={'+'.join(kept)}&rules={digest}"
    status, _, body = get(port, "/roll?" + query + "&format=json")
    ids = [f"{j['generator']}:{j['seed']}:{j['index']}" for j in map(json.loads, body.splitlines())]
    check(status == 200 and ids == kept + ["predator:5:1", "predator:5:2"], f"a set: {ids}")
    for fmt in ("json", "csv", "markdown"):
        status, _, body = get(port, "/roll?" + query + "&format=" + fmt)
        want = cli(command, "pick", *ids, "--format", fmt)
        check(status == 200 and body == want, f"the set as {fmt}: {status}, not pick's output")
    status, _, body = get(port, "/roll?" + query)
    check(status == 200 and body.count(b'<span class="state">Kept</span>') == 2 and
          b"varns-roll pick " + " ".join(ids).encode() in body, f"the set's page: {status}")
    # A new one that is kept already is not written twice.
    status, _, body = get(port, "/roll?kind=monster&n=2&seed=7&keep=monster:7:1&format=json")
    ids = [f"{j['seed']}:{j['index']}" for j in map(json.loads, body.splitlines())]
    check(ids == ["7:1", "7:2", "7:3"], f"a kept one of the same seed: {ids}")
    status, _, body = get(port, f"/roll?n=1&seed=1&rules={'f' * 12}")
    check(status == 400 and "made with the rules of digest ffffffffffff" in (message(body) or ""),
          f"another server's rules: {status} {message(body)!r}")

    # The summary page of a million characters.
    status, _, body = get(port, "/stats?kind=monster&n=1000000&seed=3")
    check(status == 200 and b"Summary of 1000000" in body, f"/stats n=1000000: {status}")
    server.stop()

    check_rules(command, lambda path: path, True)

    # A plug-in that cannot load stops the server at start-up with the loader's message.
    result = subprocess.run(command + ["serve", "--port", "0", "--plugin", "no-such-plugin"],
                            capture_output=True, timeout=waited(60))
    check(result.returncode == 1 and b"no-such-plugin" in result.stderr,
          f"serve with a missing plug-in: {result.returncode} {result.stderr!r}")


def stat_fields(pid):
    """The fields of /proc/PID/stat after the command's ")", the state first (Linux), or None
    where there is no such process."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None


def children_of(pid):
    """The ids of `pid`'s running child processes (Linux /proc), zombies left out."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        fields = stat_fields(entry)
        if fields is None:
            continue
        if int(fields[1]) == pid and fields[0] != "Z":
            found.append(int(entry))
    return found


def processes_with(word):
    """The ids of running processes (not zombies) with `word` among their arguments."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                arguments = f.read().split(b"\0")
        except OSError:
            continue
        fields = stat_fields(entry)
        if not fields:
            continue
        if any(word.encode() in argument for argument in arguments) and fields[0] != "Z":
            found.append(int(entry))
    return found


def wait_for(condition, seconds):
    end = time.monotonic() + waited(seconds)
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.02)
    return False


SLOW = "/stats?kind=monster&class=sorcerer&n=1000000&seed=9"  # seconds of rolling


def in_background(port, target, results=None, name=None):
    """GETs `target` on a daemon thread, the answer kept as results[name] where `results` is
    given; the thread."""
    def fetch():
        answer = get(port, target)
        if results is not None:
            results[name] = answer
    thread = threading.Thread(target=fetch, daemon=True)
    thread.start()
    return thread


def running(pid):
    fields = stat_fields(pid)
    return fields is not None and fields[0] != "Z"


def busy_worker(worker):
    """Whether `worker` starts rolling (uses the CPU) within 20 s."""
    def ticks():
        fields = stat_fields(worker)
        return 0 if fields is None else int(fields[11]) + int(fields[12])
    start = ticks()
    return wait_for(lambda: ticks() > start + 5, 20)


def check_workers(command):
    """The queue (503), the time bound (504), a crash (500), a client that leaves: each costs
    only its request; the worker is replaced and the next request is answered."""
    server = Server(command, "--jobs", "1", "--queue", "0", "--timeout", "2")
    pid = server.process.pid
    workers = children_of(pid)
    check(len(workers) == 1, f"--jobs 1 runs {len(workers)} workers")
    status, _, _ = get(server.port, "/roll?seed=1&n=3")
    check(status == 200, f"a first roll: {status}")
    check(children_of(pid) == workers, "the worker changed after a roll")

    results = {}
    first = in_background(server.port, SLOW, results, "slow")
    check(busy_worker(workers[0]), "the worker does not roll the slow request")
    status, headers, _ = get(server.port, "/roll?seed=1")
    check(status == 503 and headers.get("retry-after") == "1",
          f"a request past the queue: {status}, Retry-After {headers.get('retry-after')}")
    first.join()
    status, _, body = results["slow"]
    check(status == 504, f"a roll past its time: {status} {message(body)!r}")

    def replaced(old):
        now = children_of(pid)
        return len(now) == 1 and now[0] != old
    check(wait_for(lambda: replaced(workers[0]), 5), "the worker was not replaced after the 504")
    status, _, _ = get(server.port, "/roll?seed=1&n=3")
    check(status == 200, f"a roll after the 504: {status}")
    server.stop()

    # A worker that crashes mid-roll: 500 for its request, and a new worker. On a server whose
    # requests may take 60 s: with 2 s, a sanitized build on a loaded machine can reach its
    # time (504) before the crash comes.
    server = Server(command, "--jobs", "1", "--timeout", "60")
    pid = server.process.pid
    worker = children_of(pid)[0]
    first = in_background(server.port, SLOW, results, "crashed")
    check(busy_worker(worker), "the worker does not roll the request")
    os.kill(worker, signal.SIGSEGV)
    first.join()
    status, _, body = results["crashed"]
    check(status == 500 and "ended with status" in (message(body) or ""),
          f"a crashed roll: {status} {message(body)!r}")
    check(wait_for(lambda: replaced(worker), 5), "the worker was not replaced after a crash")
    status, _, _ = get(server.port, "/roll?seed=2&format=json")
    check(status == 200, f"a roll after the crash: {status}")
    server.stop()

    # A client that leaves: its roll ends at once (not at its time of 60 s), worker replaced.
    server = Server(command, "--jobs", "1", "--timeout", "60")
    pid = server.process.pid
    worker = children_of(pid)[0]
    with socket.create_connection(("127.0.0.1", server.port)) as s:
        s.sendall(f"GET {SLOW} HTTP/1.1\r\nHost: 127.0.0.1:{server.port}\r\n\r\n".encode())
        check(busy_worker(worker), "the worker does not roll the left request")
    # Within 10 s: far sooner than the roll's time of 60 s, with room for a loaded machine.
    check(wait_for(lambda: replaced(worker), 10), "the roll of a client that left goes on")
    status, _, _ = get(server.port, "/roll?seed=3")
    check(status == 200, f"a roll after a client left: {status}")
    server.stop()


def open_limit(pid):
    with open(f"/proc/{pid}/limits") as f:
        line = next(l for l in f if l.startswith("Max open files"))
    soft, hard = line.split()[3:5]
    return soft, hard


def check_crowd(command):
    """1,000 idle or slow connections: a normal client is still answered, with the open-file
    limit at 1,024 and the server raising its soft limit to the hard one (or, when the hard
    limit is 1,024 too, closing idle and slow connections first to make room)."""
    import resource
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))  # the crowd's own sockets
    for limits in [(1024, hard), (1024, 1024)]:
        def lower(limits=limits):
            resource.setrlimit(resource.RLIMIT_NOFILE, limits)
        server = Server(command, preexec=lower)
        check(open_limit(server.process.pid) == tuple(
            "unlimited" if v == resource.RLIM_INFINITY else str(v) for v in (limits[1],) * 2),
            f"open-file limit {open_limit(server.process.pid)} with {limits}")
        crowd = []
        try:
            for i in range(1000):
                s = socket.create_connection(("127.0.0.1", server.port))
                if i % 2:  # slow: half a request line
                    s.sendall(b"GET /roll?seed=1 HT")
                crowd.append(s)
            time.sleep(waited(0.5))
            start = time.monotonic()
            with socket.socket() as s:
                s.settimeout(waited(2))  # "within a second", with room for a busy machine
                s.connect(("127.0.0.1", server.port))
                s.sendall(f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{server.port}\r\n"
                          "Connection: close\r\n\r\n".encode())
                try:
                    answer = s.recv(100)
                except OSError as error:
                    answer = repr(error).encode()
            check(answer.startswith(b"HTTP/1.1 200"),
                  f"limits {limits}: behind 1,000 idle and slow connections, {answer[:40]!r} "
                  f"after {time.monotonic() - start:.2f} s")
        finally:
            for s in crowd:
                s.close()
        server.stop()
    resource.setrlimit(resource.RLIMIT_NOFILE, (soft, hard))


def check_deadline(command):
    """A request whose header does not come whole within the header time is closed."""
    server = Server(command)
    with socket.create_connection(("127.0.0.1", server.port)) as s:
        s.settimeout(waited(20))
        s.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1")
        start = time.monotonic()
        try:
            closed = s.recv(100) == b""
        except OSError:
            closed = True
        took = time.monotonic() - start
    check(closed and took < waited(15), f"a header that never ends: closed {closed} after {took:.1f} s")
    server.stop()


def check_other_sites(command):
    """A rolling request that another site's page makes the browser send: 403 before any work;
    a link followed from another site still opens."""
    server = Server(command)
    port = server.port
    for what, headers, wanted in [
        ("an image", "Sec-Fetch-Site: cross-site\r\nSec-Fetch-Dest: image\r\n", 403),
        ("a fetch", "Sec-Fetch-Site: cross-site\r\nSec-Fetch-Dest: empty\r\n"
         "Origin: https://example.com\r\n", 403),
        ("another port's page", "Sec-Fetch-Site: same-site\r\nSec-Fetch-Dest: script\r\n", 403),
        ("a foreign Origin", "Origin: http://example.com\r\n", 403),
        ("Origin null", "Origin: null\r\n", 403),
        ("a link followed", "Sec-Fetch-Site: cross-site\r\nSec-Fetch-Dest: document\r\n"
         "Sec-Fetch-Mode: navigate\r\n", 200),
        ("our own page's image", "Sec-Fetch-Site: same-origin\r\nSec-Fetch-Dest: image\r\n",
         200),
        ("our own Origin", f"Origin: http://localhost:{port}\r\n", 200),
    ]:
        for target in ("/roll?seed=4&n=2", "/stats?seed=4&n=1000"):
            status, _, body = get(port, target, extra=headers)
            check(status == wanted, f"{what} asks {target}: {status}, not {wanted}")
    server.stop()


def ending_signals():
    """Every signal whose default action ends a process and that a handler may catch, but the
    faults a process causes itself and SIGPIPE (which serve ignores), as Linux numbers them."""
    names = ["SIGHUP", "SIGINT", "SIGQUIT", "SIGTRAP", "SIGABRT", "SIGUSR1", "SIGUSR2",
             "SIGALRM", "SIGTERM", "SIGSTKFLT", "SIGXCPU", "SIGXFSZ", "SIGVTALRM", "SIGPROF",
             "SIGIO", "SIGPWR", "SIGSYS"]
    found = [getattr(signal, name) for name in names if hasattr(signal, name)]
    return found + list(range(signal.SIGRTMIN, signal.SIGRTMAX + 1))


def signal_name(sig):
    try:
        return signal.Signals(sig).name
    except ValueError:
        return f"SIGRTMIN+{sig - signal.SIGRTMIN}"


def check_signals(command):
    """Every ending signal stops the server as SIGTERM does: status 0, no worker left, the
    private copy of the rules file removed."""
    folder = tempfile.mkdtemp(prefix="serve-signals-")
    try:
        rules = os.path.join(folder, "mine.toml")
        with open(rules, "wb") as f:
            f.write(cli(command, "--print-rules"))
        tmp = os.path.join(folder, "tmp")
        os.mkdir(tmp)
        for sig in ending_signals():
            name = signal_name(sig)
            server = Server(command, "--rules", rules, "--jobs", "2",
                            env=dict(os.environ, TMPDIR=tmp))
            workers = children_of(server.process.pid)
            in_background(server.port, SLOW)
            check(len(workers) == 2 and len(os.listdir(tmp)) == 1,
                  f"{name}: workers {workers}, private copy {os.listdir(tmp)}")
            time.sleep(waited(0.2))
            server.stop(sig)
            check(wait_for(lambda: not any(running(w) for w in workers), 5),
                  f"{name}: a worker runs on")
            check(os.listdir(tmp) == [], f"{name}: left behind {os.listdir(tmp)}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def cpus_of(pid):
    """The CPUs that any thread of `pid` may run on (Linux /proc)."""
    found = set()
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                listed = next(line for line in f if line.startswith("Cpus_allowed_list:"))
        except (OSError, StopIteration):
            continue
        for part in listed.split(":", 1)[1].strip().split(","):
            low, _, high = part.partition("-")
            found.update(range(int(low), int(high or low) + 1))
    return found


def check_cpus(command):
    """Under an affinity of two CPUs, --jobs follows it and each worker, with the threads it
    makes for its requests, is kept on a CPU of its own."""
    cpus = sorted(os.sched_getaffinity(0))[:2]
    if len(cpus) < 2:
        return
    server = Server(command, preexec=lambda: os.sched_setaffinity(0, cpus))
    workers = children_of(server.process.pid)
    check(len(workers) == 2, f"two CPUs, {len(workers)} workers")
    for seed in range(4):
        status, _, _ = get(server.port, f"/roll?n=2&seed={seed}")
        check(status == 200, f"a roll on two CPUs: {status}")
    kept = sorted((cpus_of(w) for w in workers), key=sorted)
    check(kept == [{cpus[0]}, {cpus[1]}], f"the workers' CPUs: {kept}, not {cpus} one each")
    server.stop()


def test_limits(command):
    check_workers(command)
    check_cpus(command)
    check_other_sites(command)
    check_signals(command)
    check_crowd(command)
    check_deadline(command)


def test_smoke(command):
    server = Server(command)
    port = server.port
    status, headers, body = get(port, "/")
    check(status == 200 and b'method="get" action="/roll"' in body, f"/: {status}")
    check(all(headers.get(k) == v for k, v in SECURITY.items()), f"/: headers {headers}")
    for query, arguments in [
        ("kind=monster&n=2&seed=7&format=json", ["monster", "-n", "2", "--seed", "7"]),
        ("class=Monstrous+Master+Sorcerer&n=1&seed=3&format=json",
         ["monster", "--class", "Monstrous Master Sorcerer", "-n", "1", "--seed", "3"]),
    ]:
        status, _, body = get(port, "/roll?" + query)
        want = cli(command, *arguments, "--format", "json")
        check(status == 200 and body == want, f"/roll?{query}: {status}, not the command's output")
    status, _, body = get(port, "/roll?kind=predator&n=2&seed=7")
    check(status == 200 and body.count(b'<article class="card">') == 2, f"cards: {status}")
    # The page is the command line's with --serve-page; a set is pick's (threads seeded there).
    path = "/roll?kind=monster&n=1&seed=3&keep=human:11:1+predator:5:2"
    status, _, body = get(port, path)
    want = cli(command, "monster", "-n", "1", "--seed", "3", "--keep", "human:11:1 predator:5:2",
               "--format", "html", "--serve-page", path)
    check(status == 200 and body == want, f"{path}: {status}, not the command's page")
    status, _, body = get(port, path + "&format=json")
    want = cli(command, "pick", "human:11:1", "predator:5:2", "monster:3:1", "--format", "json")
    alone = b"".join(cli(command, kind, "--seed", seed, "--index", index, "--format", "json")
                     for kind, seed, index in (("human", "11", "1"), ("predator", "5", "2"),
                                               ("monster", "3", "1")))
    check(status == 200 and body == want == alone, f"a set's download: {status}, not pick's")
    status, _, body = get(port, "/roll?class=%22a%22+%26+b+c&seed=1")
    check(status == 400 and "class '\"a\" & b c' names none" in (message(body) or ""),
          f"a class with quotes, & and spaces: {status} {message(body)!r}")
    for what, request, wanted in [
        ("a foreign Host", f"GET / HTTP/1.1\r\nHost: example.com:{port}\r\n", 421),
        ("a POST", f"POST / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nContent-Length: 0\r\n", 405),
        ("a path with ..", f"GET /../x HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n", 404),
        ("an oversized query", f"GET /roll?n={'1' * 9000} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n",
         414),
    ]:
        status, _, _ = raw(port, (request + "Connection: close\r\n\r\n").encode())
        check(status == wanted, f"{what}: {status}, not {wanted}")
    server.stop(signal.SIGINT)  # wine hands it on as Ctrl-C

    # A stop while a roll runs ends its worker too, and every other (the children's job object).
    others = set(processes_with("serve-worker"))
    server = Server(command, "--timeout", "120", "--jobs", "2")
    workers = set(processes_with("serve-worker")) - others
    check(len(workers) >= 2, f"no workers: {workers}")
    in_background(server.port, SLOW)
    time.sleep(waited(1))
    server.stop(signal.SIGINT)
    check(wait_for(lambda: not any(running(w) for w in workers), 10),
          f"a worker runs on after the server stopped: {[w for w in workers if running(w)]}")
    check_rules(command, lambda path: "Z:" + path.replace("/", "\\"), False)


def main():
    what, command = sys.argv[1], sys.argv[2:]
    tests = {"safety": test_safety, "rolls": test_rolls, "limits": test_limits,
             "smoke": test_smoke}
    tests[what](command)
    for failure in failures:
        print("FAILED:", failure)
    if failures:
        return 1
    print(f"passed: serve {what}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
