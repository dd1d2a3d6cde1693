"""What the browser tests share: the failure list, finding Chromium, the flags that keep a
headless Chromium off the network and out of the user's profile, reading a PDF's pages,
starting varns-roll serve, and the plug-in beside a hostile rules library."""
import os
import re
import shutil
import subprocess

SKIPPED = 77

# Headless Chromium without the background connections that this machine's closed network
# refuses, and (as root only) without the sandbox, which refuses to start as root.
QUIET_FLAGS = ["--disable-gpu", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync"]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def find_chromium():
    """Chromium on PATH, or None."""
    return next((shutil.which(n) for n in ("chromium", "chromium-browser") if shutil.which(n)),
                None)


def sandbox_flags():
    return ["--no-sandbox"] if os.geteuid() == 0 else []


def profile_env(profile):
    """The environment that keeps Chromium's files in `profile`."""
    return dict(os.environ, HOME=profile, XDG_CONFIG_HOME=profile, XDG_CACHE_HOME=profile)


def pdf_pages(pdf):
    """The page count and page size of `pdf`, as pdfinfo gives them."""
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, check=True).stdout.decode()
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    size = re.search(r"^Page size:\s+(.*)$", info, re.M).group(1)
    return pages, size


def start_server(varns_roll, *options, env=None):
    """Starts `varns_roll serve --port 0 options`, its output and error piped: the process, the
    URL its first line gives (None where that line is not a URL) and that line. The caller
    stops the process."""
    process = subprocess.Popen([varns_roll, "serve", "--port", "0", *options],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    line = process.stdout.readline().decode()
    url = line.strip() if re.fullmatch(r"http://127\.0\.0\.1:\d+/\n", line) else None
    return process, url, line


def hostile_plugin(plugin, hostile_common, folder):
    """Copies the plug-in into `folder` and the hostile rules library beside it as its
    libCommon.so, which the copy loads in place of the stand-in; the copy's path."""
    os.makedirs(folder, exist_ok=True)
    shutil.copy(plugin, folder)
    shutil.copy(hostile_common, os.path.join(folder, "libCommon.so"))
    return os.path.join(folder, os.path.basename(plugin))


def report(passed):
    """Prints every failure, or `passed`; the exit status."""
    for failure in failures:
        print("FAILED:", failure)
    if failures:
        return 1
    print(passed)
    return 0
