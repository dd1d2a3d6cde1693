#!/usr/bin/env bash
# Builds the fuzz preset's libFuzzer targets and fuzzes each for a bounded time over a copy of
# its seed corpus (the committed corpora stay as they are): the three generators, the rules-file
# loader and the codec of serve's worker requests. Prints the executions each reached; exits 0 when the fuzzers found nothing.
#   tools/fuzz.sh [seconds] [target...]   default 60 s each; targets generators, rules and
#                                         roll_request
#   FUZZ_BUILD_DIR overrides the build directory
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(generators rules roll_request)
build=${FUZZ_BUILD_DIR:-build/fuzz}

# Target name -> executable, corpus and extra libFuzzer flags.
declare -A binary=([generators]=varnsgen_fuzz [rules]=rules_fuzz [roll_request]=roll_request_fuzz)
declare -A corpus=([generators]=tests/fuzz/corpus [rules]=tests/fuzz/rules_corpus
                   [roll_request]=tests/fuzz/roll_request_corpus)
declare -A flags=([generators]="" [rules]="-dict=tests/fuzz/rules.dict" [roll_request]="")

log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
build_step() {  # runs a build step with its output in a log, shown only when it fails
    if ! "$@" >"$log/build.log" 2>&1; then
        cat "$log/build.log" >&2
        exit 1
    fi
}
build_step cmake --preset fuzz -B "$build"
for target in "${targets[@]}"; do
    [[ -n ${binary[$target]:-} ]] || { echo "fuzz: no target $target" >&2; exit 2; }
    build_step cmake --build "$build" --target "${binary[$target]}" -j "$(nproc)"
done

failed=0
for target in "${targets[@]}"; do
    run="$build/fuzz-run/$target"
    rm -rf "$run"
    mkdir -p "$run/corpus" "$run/artifacts"
    cp "${corpus[$target]}"/* "$run/corpus/"
    status=0
    # shellcheck disable=SC2086  # the flags are words
    "$build/tests/fuzz/${binary[$target]}" -max_total_time="$seconds" -print_final_stats=1 \
        ${flags[$target]} -artifact_prefix="$run/artifacts/" "$run/corpus" \
        >"$run/fuzz.log" 2>&1 || status=$?
    executions=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$run/fuzz.log" |
                 tail -n 1)
    if [[ $status -ne 0 ]]; then
        tail -n 40 "$run/fuzz.log" >&2
        echo "fuzz $target: failed after ${executions:-?} executions; inputs in $run/artifacts" >&2
        failed=1
        continue
    fi
    echo "fuzz $target: ${executions:-?} executions in ${seconds} s, corpus" \
         "$(find "$run/corpus" -type f | wc -l) inputs"
done
exit "$failed"
