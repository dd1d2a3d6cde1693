#!/usr/bin/env bash
# Rewrites the outputs of the varns-roll samples in README.md and docs/*.md with what the built
# varns-roll prints now (tests/packaging/samples.py; the packaging.samples test checks them), and
# rolls the committed expected outputs of tests/host/expected/cases.txt again (the host and
# Windows suites check them).
#   tools/update-samples.sh [PRESET]   the build of PRESET (default native), built first
# Read the diff (git diff) before committing it: every change is a change users will see.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-native}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
cmake --build --preset "$preset" --target varns-roll >"$log" || { cat "$log" >&2; exit 1; }
python3 tests/packaging/samples.py update --bin "build/$preset/host" --root "$PWD"
expected=tests/host/expected
while read -r file args; do
    [[ -z $file || $file == \#* ]] && continue
    # shellcheck disable=SC2086 # the arguments are words, as the tests split them
    "build/$preset/host/varns-roll" $args >"$expected/$file"
done <"$expected/cases.txt"
