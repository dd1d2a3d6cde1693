#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test suite: native, sanitizers,
# fuzzing and the 32-bit Windows build under wine. Ends with one "tests: N passed, N failed" line.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
passed=0
failed=0
ran=()

tools/setup.sh --windows || exit 1

# Runs one preset's configure, build and ctest; adds its counts to the totals.
run_preset() {
    local preset=$1 log
    echo "== $preset" >&2
    if ! cmake --preset "$preset" >/dev/null || ! cmake --build --preset "$preset" -j "$jobs"; then
        echo "== $preset: build failed" >&2
        failed=$((failed + 1))
        return
    fi
    log=$(mktemp)
    ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$log"
    local line total bad
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    rm -f "$log"
    if [[ -z "$line" ]]; then
        echo "== $preset: ctest gave no result" >&2
        failed=$((failed + 1))
        return
    fi
    bad=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
    ran+=("$preset")
}

run_preset native
run_preset asan
run_preset tsan
echo "== fuzz" >&2
if tools/fuzz.sh; then
    passed=$((passed + 1))
    ran+=(fuzz)
else
    failed=$((failed + 1))
fi
run_preset windows-x86

echo "suites run: ${ran[*]}"
echo "tests: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
