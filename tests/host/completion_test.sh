#!/usr/bin/env bash
# The bash completion offers kinds, the serve command, each command's options, formats and
# class words; the manual page made at build time documents every option of both commands.
#   completion_test.sh COMPLETION MAN_PAGE   (words.txt, the offered words, beside COMPLETION)
set -u
source "$1"
words=$(dirname "$1")/words.txt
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
expect "varns-roll " "human predator monster serve pick table"
expect "varns-roll p" "predator pick"
expect "varns-roll S" "serve"
expect "varns-roll --seed 3 " "human predator monster"
expect "varns-roll human " ""
expect "varns-roll Monster -n 3 " ""
expect "varns-roll serve " ""
expect "varns-roll --for" "--format"
expect "varns-roll --p" "--plugin --print-rules --paper"
expect "varns-roll serve --p" "--port --plugin"
expect "varns-roll serve --rules x --j" "--jobs"
expect "varns-roll serve --se" ""
expect "varns-roll --format " "$(grep '^formats:' "$words" | cut -d' ' -f2-)"
expect "varns-roll --format h" "html"
expect "varns-roll --format M" "markdown"
expect "varns-roll monster --class so" "sorcerer"
expect "varns-roll monster --class M" "mystic mage"
expect "varns-roll --li" "--list-classes"
expect "varns-roll --format html --card " "flow poker index3x5 index4x6"
expect "varns-roll --card i" "index3x5 index4x6"
expect "varns-roll pick human:1:1 --paper " "a4 letter"
expect "varns-roll --seed " ""
expect "varns-roll serve --port " ""
for option in $(grep -E '^(options|serve-options):' "$words" | cut -d: -f2-); do
    [[ $option == --* ]] || continue
    if ! grep -qF -- "$option" "$2"; then
        echo "FAIL: the manual page does not mention $option"
        failures=$((failures + 1))
    fi
done
[[ $failures -eq 0 ]] && echo "completion and manual page as expected"
exit $((failures > 0))
