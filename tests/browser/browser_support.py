"""What the browser tests share: the failure list, finding Chromium, the flags that keep a
headless Chromium off the network and out of the user's profile, and reading a PDF's pages."""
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


def report(passed):
    """Prints every failure, or `passed`; the exit status."""
    for failure in failures:
        print("FAILED:", failure)
    if failures:
        return 1
    print(passed)
    return 0
