#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test suite: native, the WebAssembly page
# (against the native build), sanitizers, the release build's packaging tests (and its packages),
# coverage (its figures printed), fuzzing and the 32-bit Windows build under wine, each preset
# through its CMake workflow. Ends with the line "suites run: ..." and one "tests: N passed,
# N failed" line.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}  # JOBS=N limits the parallel build and test jobs
passed=0
failed=0
ran=()
failures=()  # "preset: test" of each failed test, printed at the end

tools/setup.sh --windows || exit 1

# Runs one preset's workflow (configure, build, test and, where it has one, package: see
# CMakePresets.json) and adds its ctest counts to the totals; a workflow that stops before its
# tests report counts as one failure.
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs
# The tests that skip where a tool is missing (the Nu Html Checker) fail instead in a full run.
export VARNSGEN_FULL_TESTS=1
run_preset() {
    local preset=$1 log line total bad status
    echo "== $preset" >&2
    log=$(mktemp)
    cmake --workflow --preset "$preset" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    # ctest lists each failed test under "The following tests FAILED:" as "  N - NAME (Why)".
    while IFS= read -r name; do
        failures+=("$preset: $name")
    done < <(awk '/^The following tests FAILED:/ { on = 1; next }
                  on && /^[[:space:]]+[0-9]+ - / { sub(/^[[:space:]]+[0-9]+ - /, ""); print; next }
                  { on = 0 }' "$log")
    rm -f "$log"
    if [[ -z "$line" ]]; then
        echo "== $preset: the workflow stopped before its tests" >&2
        failures+=("$preset: stopped before its tests")
        failed=$((failed + 1))
        return
    fi
    bad=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
    if [[ $status -ne 0 && $bad -eq 0 ]]; then
        echo "== $preset: the workflow failed after its tests (packaging)" >&2
        failures+=("$preset: packaging")
        failed=$((failed + 1))
    fi
    ran+=("$preset")
}

run_preset native
# The WebAssembly module and page, compared with the native build just made.
run_preset wasm
run_preset asan
run_preset tsan
run_preset release
# Line and branch coverage of the native tests, its figures printed after its counts.
run_preset coverage
tools/coverage.sh --report
echo "== fuzz" >&2
if tools/fuzz.sh; then
    passed=$((passed + 1))
    ran+=(fuzz)
else
    failures+=("fuzz")
    failed=$((failed + 1))
fi
run_preset windows-x86

echo "suites run: ${ran[*]}"
for failure in "${failures[@]}"; do
    echo "failed: $failure"
done
echo "tests: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
