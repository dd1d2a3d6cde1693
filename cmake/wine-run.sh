#!/usr/bin/env bash
# Runs a Windows program under wine for ctest: wine-run.sh WINE PROGRAM ARGS...
#
# Under heavy parallel load, wine's own process sometimes dies of SIGSEGV (status 139) as a
# short program exits, after the program has done its work (wine 8.0 here: about 1 run in 150 of
# some test programs). A crash inside the Windows program never shows as that status: wine
# reports it as an unhandled exception with an exit code of its own. So on status 139 alone the
# program runs again, at most twice, and this says so on stderr. Output is held back until the
# run that counts, so that a repeated run does not repeat it.
set -u
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2 3; do
    "$@" >"$out" 2>"$err"
    status=$?
    [[ $status -eq 139 && $attempt -lt 3 ]] || break
    echo "wine-run: wine died of SIGSEGV (attempt $attempt); running $2 again" >&2
done
cat "$out"
cat "$err" >&2
exit "$status"
