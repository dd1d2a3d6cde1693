#!/usr/bin/env bash
# Builds the fuzz preset's libFuzzer target and fuzzes the three generators for a bounded time
# over a copy of the seed corpus (tests/fuzz/corpus stays as committed). Prints the executions
# reached; exits 0 when the fuzzer found nothing.
#   tools/fuzz.sh [seconds]     default 60; FUZZ_BUILD_DIR overrides the build directory
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-build/fuzz}

# The build's own lines go to a log, shown only when it fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! cmake --preset fuzz -B "$build" >"$log" ||
   ! cmake --build "$build" --target varnsgen_fuzz -j "$(nproc)" >"$log"; then
    cat "$log" >&2
    exit 1
fi

run="$build/fuzz-run"
rm -rf "$run"
mkdir -p "$run/corpus" "$run/artifacts"
cp tests/fuzz/corpus/* "$run/corpus/"

status=0
"$build/tests/fuzz/varnsgen_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$run/artifacts/" "$run/corpus" >"$run/fuzz.log" 2>&1 || status=$?

executions=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$run/fuzz.log" | tail -n 1)
if [[ $status -ne 0 ]]; then
    tail -n 40 "$run/fuzz.log" >&2
    echo "fuzz: failed after ${executions:-?} executions; inputs in $run/artifacts" >&2
    exit 1
fi
echo "fuzz: ${executions:-?} executions in ${seconds} s, corpus $(ls "$run/corpus" | wc -l) inputs"
