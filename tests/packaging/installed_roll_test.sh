#!/usr/bin/env bash
# installed_roll_test.sh CMAKE BUILD_DIR
#
# Installs the runtime component into a temporary prefix and runs `varns-roll` from PATH, in
# another folder, as a player would after installing the package: it finds the plug-in in
# ../lib/varnsgen from its own folder, and the plug-in finds Common beside itself.
set -uo pipefail
cmake=$1 build=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! "$cmake" --install "$build" --prefix "$work/prefix" --component runtime >"$work/log" 2>&1; then
    cat "$work/log"
    echo "FAIL: cmake --install failed"
    exit 1
fi
mkdir "$work/elsewhere"
cd "$work/elsewhere" || exit 1
export PATH="$work/prefix/bin:$PATH"
status=0
for kind in human predator monster; do
    if ! out=$(env -u LD_LIBRARY_PATH varns-roll "$kind" --json 2>&1); then
        echo "FAIL: varns-roll $kind from PATH failed: $out"
        status=1
    elif [[ "$out" != *"\"generator\":\"$kind\""* ]]; then
        echo "FAIL: varns-roll $kind from PATH printed no $kind: $out"
        status=1
    fi
done
[[ $status -eq 0 ]] && echo "the installed varns-roll rolls all three kinds from PATH"
exit "$status"
