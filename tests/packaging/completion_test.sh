#!/usr/bin/env bash
# completion_test.sh VARNS_ROLL COMPLETION_DIR WORDS PLUGIN
#
# Asks bash, zsh and fish for varns-roll's completions (the generated files in COMPLETION_DIR)
# at the first word, after a kind, after serve, after each value option and for an option of
# each command; checks that each shell offers exactly the words of the list WORDS (made with
# the completions from the option table), that zsh and fish describe every word they offer
# (zsh also through its own completion system on a terminal, zsh_lists.zsh),
# and that varns-roll accepts every word offered: each kind, format, class and option of a roll
# runs with status 0, and serve takes each of its options (checked through serve --help).
set -uo pipefail
roll=$1 dir=$2 words=$3 plugin=$4

source "$(dirname "$0")/checks.sh"
# The words of some sets of the list, sorted, one a line.
set_words() {
    local pattern
    pattern=$(IFS='|'; echo "$*")
    grep -E "^($pattern):" "$words" | cut -d: -f2- | tr ' \t' '\n\n' | grep -v '^$' | LC_ALL=C sort -u
}
first=$(set_words kinds commands)
formats=$(set_words formats)
classes=$(set_words classes)
kinds=$(set_words kinds)
options=$(set_words options)
serve_options=$(set_words serve-options)
format_option=$(set_words format-options | head -n 1)
class_option=$(set_words class-options | head -n 1)
# The words of a set that a command takes.
of_command() { LC_ALL=C comm -12 <(set_words "$1") <(echo "$2"); }

# What a shell offers for the command line "varns-roll ARGS... CURRENT", sorted, one a line:
# the word, and for zsh and fish a TAB and its description.
bash_offers() {
    local current=$1
    shift
    bash --norc --noprofile -c '
        source "$1"; shift
        COMP_WORDS=(varns-roll "$@"); COMP_CWORD=$(($# ))
        _varns_roll
        printf "%s\n" "${COMPREPLY[@]}"' bash "$dir/varns-roll.bash" "$@" "$current" |
        grep -v '^$' | LC_ALL=C sort -u
}
zsh_offers() {
    # The function runs with _describe (which offers what starts with PREFIX) and _message
    # stood in for by printing: no terminal and no completion system needed.
    local current=$1
    shift
    zsh -f -c '
        _describe() {
            [[ $1 == -t ]] && shift 2
            shift
            local name item
            for name in "$@"; do
                [[ $name == -* ]] && break
                for item in "${(@P)name}"; do
                    [[ ${item%%:*} == ${PREFIX}* ]] || continue
                    print -r -- "${item%%:*}"$'"'"'\t'"'"'"${item#*:}"
                done
            done
        }
        _message() { :; }
        _files() { :; }
        file=$1; shift
        words=(varns-roll "$@"); CURRENT=${#words}; PREFIX=${words[CURRENT]}
        source "$file"' zsh "$dir/_varns-roll" "$@" "$current" |
        grep -v '^$' | LC_ALL=C sort -u
}
fish_offers() {
    local current=$1
    shift
    local line="varns-roll $* $current"
    fish --no-config -c "source '$dir/varns-roll.fish'; complete -C '$line'" |
        grep -v '^$' | LC_ALL=C sort -u
}

expect_offers() {
    local shell=$1 what=$2 want=$3
    shift 3
    local offered got difference
    offered=$("${shell}_offers" "$@")
    got=$(cut -f1 <<<"$offered" | LC_ALL=C sort -u)
    difference=$(diff <(echo "$want") <(echo "$got"))
    [[ -z "$difference" ]] || fail "$shell offers other words $what (< not offered, > not in the list):
$difference"
    if [[ $shell != bash && -n $offered ]]; then
        local bare
        bare=$(awk -F '\t' '$2 == "" { print $1 }' <<<"$offered")
        [[ -z $bare ]] || fail "$shell offers words without a description $what: $bare"
    fi
}
for shell in bash zsh fish; do
    [[ -n $(command -v "$shell") ]] || { fail "$shell is not installed (tools/setup.sh)"; continue; }
    expect_offers "$shell" "as the first word" "$first" ""
    expect_offers "$shell" "after a kind's option" "$kinds" "" --seed 3
    expect_offers "$shell" "after a kind" "" "" human
    expect_offers "$shell" "after serve" "" "" serve
    expect_offers "$shell" "for an option" "$options" "-"
    expect_offers "$shell" "for an option of serve" "$serve_options" "-" serve
    expect_offers "$shell" "for serve --p" "$(grep -- '^--p' <<<"$serve_options")" "--p" serve
    [[ -n "$format_option" ]] && expect_offers "$shell" "after $format_option" "$formats" "" \
        "$format_option"
    [[ -n "$class_option" ]] && expect_offers "$shell" "after $class_option" "$classes" "" \
        monster "$class_option"
done
# zsh's own completion system (not the stand-ins above), in a terminal of its own: what it
# lists for "LINE<TAB><TAB>", one offer a line ("word  -- description").
zsh_lists() {
    timeout 30 zsh -f "$(dirname "$0")/zsh_lists.zsh" "$dir" "$1" | grep -E -- '^\S+ +-- '
}
if [[ -n $(command -v zsh) ]]; then
    listed=$(zsh_lists "varns-roll serve --p")
    [[ $(awk '{print $1}' <<<"$listed" | LC_ALL=C sort | xargs) == "--plugin --port" ]] ||
        fail "zsh itself lists for serve --p: $listed"
    grep -qF -- "--port    -- Port to listen on" <<<"$listed" ||
        fail "zsh itself shows no description of --port: $listed"
    listed=$(zsh_lists "varns-roll --format ")
    [[ $(wc -l <<<"$listed") -eq $(wc -l <<<"$formats") ]] ||
        fail "zsh itself lists for --format: $listed"
    [[ -z $(zsh_lists "varns-roll human ") ]] || fail "zsh itself offers a second kind"
fi
# The class words match without regard to case in bash, as varns-roll matches them.
[[ "$(bash_offers SORC monster "$class_option")" == sorcerer ]] ||
    fail "bash does not complete SORC to sorcerer"

# varns-roll accepts every word: a value option with a value that fits it.
accepts() {
    local out
    if ! out=$(cd "$work" && "$roll" "$@" 2>&1 </dev/null); then
        fail "varns-roll $* failed: $(head -n 3 <<<"$out")"
    fi
}
value_for() {
    case $1 in
        --plugin) echo "$plugin" ;;
        --rules) "$roll" --print-rules >"$work/rules.toml" && echo "$work/rules.toml" ;;
        *) echo "$work/out" ;;
    esac
}
while read -r word; do
    case $word in
        serve) ;;  # a server that runs until it is stopped: the serve tests cover it
        pick) accepts pick monster:1:1 ;;
        table) accepts table weakness --seed 1 ;;
        *) accepts "$word" --seed 1 ;;
    esac
done <<<"$first"
while read -r format; do accepts --format "$format" --seed 1; done <<<"$formats"
while read -r class; do accepts monster "$class_option" "$class" --seed 1; done <<<"$classes"
while read -r option; do accepts "$option"; done <<<"$(of_command flags "$options")"
while read -r option; do accepts "$option" 1; done <<<"$(of_command numbers "$options")"
while read -r option; do
    case $option in
        --keep) value=monster:1:1 ;;
        --unique) value=name ;;
        *) value=/roll?n=1 ;;
    esac
    accepts "$option" "$value" --format html --seed 1
done <<<"$(of_command texts "$options")"
while read -r option; do
    accepts "$option" "$(value_for "$option")"
done <<<"$(of_command files "$options"; of_command paths "$options")"
# serve checks its options before it starts; with --help it then prints and stops.
while read -r option; do accepts serve "$option" --help; done <<<"$(of_command flags "$serve_options")"
while read -r option; do
    accepts serve "$option" 1024 --help
done <<<"$(of_command numbers "$serve_options")"
while read -r option; do
    accepts serve "$option" "$(value_for "$option")" --help
done <<<"$(of_command files "$serve_options"; of_command paths "$serve_options")"

if [[ $failures -ne 0 ]]; then
    echo "$failures checks failed"
    exit 1
fi
echo "bash, zsh and fish offer exactly the listed words, and varns-roll accepts each"
