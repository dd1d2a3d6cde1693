# Sourced by the packaging tests: a scratch folder `$work`, removed when the test exits, and
# `fail MESSAGE`, which prints the message and counts it in `$failures`.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
