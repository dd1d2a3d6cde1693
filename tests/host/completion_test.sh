#!/usr/bin/env bash
# The bash completion offers kinds, options, formats and class words; the manual page made at
# build time documents the options.
#   completion_test.sh COMPLETION MAN_PAGE
set -u
source "$1"
failures=0
expect() {  # expect "WORDS..." "EXPECTED REPLIES"
    read -ra COMP_WORDS <<<"$1"
    [[ $1 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _varns_roll
    if [[ "${COMPREPLY[*]}" != "$2" ]]; then
        echo "FAIL: '$1' completes to '${COMPREPLY[*]}', not '$2'"
        failures=$((failures + 1))
    fi
}
expect "varns-roll " "human predator monster serve pick"
expect "varns-roll p" "predator pick"
expect "varns-roll --for" "--format"
expect "varns-roll --format " "sheet markdown json csv html"
expect "varns-roll --format h" "html"
expect "varns-roll --format m" "markdown"
expect "varns-roll monster --class so" "sorcerer"
expect "varns-roll monster --class M" "mystic mage"
expect "varns-roll --li" "--list-classes"
expect "varns-roll --seed " ""
for option in --seed --format --class --list-classes --output --plugin --bonus-a --version; do
    if ! grep -qF -- "$option" "$2"; then
        echo "FAIL: the manual page does not mention $option"
        failures=$((failures + 1))
    fi
done
[[ $failures -eq 0 ]] && echo "completion and manual page as expected"
exit $((failures > 0))
