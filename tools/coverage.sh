#!/usr/bin/env bash
# Builds the coverage preset, runs the native tests in it and prints line and branch coverage of
# plugin/, generators/, common/ and host/ (GCC's counters read by gcovr; branches that only
# exceptions take, and those GCC marks unreachable, left out). The Windows-only sources are not
# compiled here and are left out: plugin/windows/ and host/system/{windows,process_windows}.cpp.
#   tools/coverage.sh            the workflow, then the figures
#   tools/coverage.sh --report   the figures of the last run alone
# Ends with one line per folder: "coverage: FOLDER lines N% (c/t), branches N% (c/t)". The
# tests' own status is the workflow's; the figures are a report, not a gate.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/coverage
status=0
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-${JOBS:-$(nproc)}} CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-${JOBS:-$(nproc)}}
if [[ "${1:-}" != --report ]]; then
    find "$build" -name '*.gcda' -delete 2>/dev/null
    cmake --workflow --preset coverage || status=$?
fi
# Objects of sources that moved or went (a build folder used across such changes) would give
# gcov notes without data or sources: drop them and their notes.
ninja -C "$build" -t cleandead >/dev/null
find "$build" -name '*.gcno' | while read -r notes; do
    [[ -e ${notes%.gcno}.o ]] || rm -f "$notes" "${notes%.gcno}.gcda"
done
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
(cd "$build" && gcovr -r "$root" . -j "${JOBS:-$(nproc)}" \
    --exclude-throw-branches --exclude-unreachable-branches \
    --filter "$root/(plugin|generators|common|host)/" \
    --exclude "$root/plugin/windows/" \
    --exclude "$root/host/system/(windows|process_windows)\.cpp" \
    --json-summary "$summary") >/dev/null || exit 1
python3 - "$summary" <<'PY'
import collections, json, sys
totals = collections.OrderedDict((f, [0, 0, 0, 0]) for f in ("plugin", "generators", "common", "host"))
for entry in json.load(open(sys.argv[1]))["files"]:
    folder = entry["filename"].split("/", 1)[0]
    if folder in totals:
        t = totals[folder]
        t[0] += entry["line_covered"]; t[1] += entry["line_total"]
        t[2] += entry["branch_covered"]; t[3] += entry["branch_total"]
for folder, (lc, lt, bc, bt) in totals.items():
    share = lambda c, t: f"{100 * c / t:.1f}%" if t else "n/a"
    print(f"coverage: {folder + '/':12} lines {share(lc, lt)} ({lc}/{lt}), "
          f"branches {share(bc, bt)} ({bc}/{bt})")
PY
exit "$status"
