#!/usr/bin/env bash
# man_test.sh MAN_PAGE
#
# The manual page as made by the build: groff reads it with every warning on and says nothing
# (what `man -l` shows), mandoc's lint has nothing to say of it either (no empty paragraph, no
# text line over 80 bytes), and it has each section a reader looks for.
set -uo pipefail
page=$1
status=0
warnings=$(groff -ww -z -man "$page" 2>&1)
if [[ -n "$warnings" ]]; then
    echo "FAIL: groff -ww -z -man $page warns:"
    echo "$warnings"
    status=1
fi
if ! command -v mandoc >/dev/null; then
    echo "FAIL: no mandoc for its lint (tools/setup.sh installs it)"
    status=1
elif lint=$(mandoc -T lint "$page" 2>&1); [[ -n "$lint" ]]; then
    echo "FAIL: mandoc -T lint $page:"
    echo "$lint"
    status=1
fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FORMATS SEEDS "RULES FILE" ENVIRONMENT FILES \
               "EXIT STATUS" EXAMPLES; do
    if ! grep -qxE "\.SH \"?$section\"?" "$page"; then
        echo "FAIL: no section $section"
        status=1
    fi
done
# What the sections must tell: the seed variable, the label that gives a character back, the
# status of a closed pipe, where the plug-in is looked for.
text=$(MANWIDTH=200 man -l "$page" 2>&1)
for phrase in VARNSGEN_SEED "seed S, #K" "--index" "141" "../lib/varnsgen/" "libCommon.so"; do
    grep -qF -- "$phrase" <<<"$text" || { echo "FAIL: the page never says $phrase"; status=1; }
done
[[ $status -eq 0 ]] && echo "the manual page is clean for groff and has every section"
exit "$status"
