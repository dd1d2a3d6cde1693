#!/bin/sh
# Runs the rest of the command line where the native varns-roll ($1) is built; skips (77)
# without it, and fails instead under tools/test.sh (VARNSGEN_FULL_TESTS).
native=$1
shift
if [ ! -x "$native" ]; then
    echo "SKIPPED: no native varns-roll at $native (build the native preset first)"
    [ -n "${VARNSGEN_FULL_TESTS:-}" ] && exit 1
    exit 77
fi
exec "$@"
