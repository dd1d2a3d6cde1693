#!/usr/bin/env bash
# Installs what the release build needs where it is missing, builds varnsgen (release preset)
# and rolls a character with varns-roll. Arguments go to varns-roll (default: one monster);
# `tools/roll.sh serve` starts the local server, which Ctrl-C or SIGTERM stops.
#
# The build is quiet when it succeeds; when it fails, its output is shown. stdout carries only
# varns-roll's output; where varns-roll is goes to stderr.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --release

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake --preset release && cmake --build --preset release; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "roll: the build failed (output above)" >&2
    exit 1
fi

roll=$PWD/build/release/host/varns-roll
echo "roll: varns-roll is $roll" >&2
rm -f "$log"
trap - EXIT
# varns-roll takes this process's place, so that a signal to it (serve) reaches varns-roll.
exec "$roll" "$@"
