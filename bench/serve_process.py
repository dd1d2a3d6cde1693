"""varns-roll serve as the benchmarks run it: started on a port of its own (pinned to CPUs with
taskset where asked), its workers found under /proc, stopped by its process id with SIGTERM."""
import atexit
import os
import re
import signal
import subprocess
import sys


def children(pid):
    """The processes whose parent is `pid` (the server's workers)."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    if int(f.read().rsplit(")", 1)[1].split()[1]) == pid:
                        found.append(int(entry))
            except OSError:
                pass
    return found


def start(varns_roll, options=(), cpus=None, stderr=None):
    """Starts `VARNS_ROLL serve --port 0 OPTIONS` (under `taskset -c CPUS` where CPUS is given)
    and waits for the address it prints: (the process, its port). Exits, naming the binary,
    when the server prints no address; kills it at exit should the caller not stop it."""
    pinned = ["taskset", "-c", cpus] if cpus else []
    server = subprocess.Popen([*pinned, varns_roll, "serve", "--port", "0", *options],
                              stdout=subprocess.PIPE, stderr=stderr, text=True)
    atexit.register(lambda: server.poll() is None and server.kill())
    found = re.fullmatch(r"http://127\.0\.0\.1:(\d+)/", server.stdout.readline().strip())
    if not found:
        server.kill()
        sys.exit(f"{varns_roll} serve did not start")
    return server, int(found.group(1))


def stop(server, timeout=30):
    """SIGTERM to the server's own process id, then its exit status."""
    server.send_signal(signal.SIGTERM)
    return server.wait(timeout=timeout)
