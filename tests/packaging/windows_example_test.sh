#!/usr/bin/env bash
# windows_example_test.sh CMAKE BUILD_DIR SOURCE_DIR TOOLCHAIN WINE WINEPREFIX
#
# The Windows build's counterpart of install_test.sh's example check: installs the build into
# a temporary folder (the flat layout of the zip), cross-builds a copy of examples/host against
# that folder's CMake package alone, and runs it under wine with the installed plug-in. The
# example's own GCC runtime comes from the installed folder too.
set -uo pipefail
cmake=$1 build=$2 source=$3 toolchain=$4 wine=$5 wineprefix=$6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run_quiet() {
    if ! "$@" >"$work/log" 2>&1; then
        cat "$work/log"
        echo "FAIL: $* failed"
        exit 1
    fi
}
prefix=$work/prefix
run_quiet "$cmake" --install "$build" --prefix "$prefix"
cp -r "$source/examples/host" "$work/example"
run_quiet "$cmake" -S "$work/example" -B "$work/example-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -Dvarnsgen_DIR="$prefix/lib/cmake/varnsgen" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Wpedantic -Werror"
run_quiet "$cmake" --build "$work/example-build"

status=0
for kind in human predator monster; do
    if ! out=$(cd "$work" && env WINEPREFIX="$wineprefix" WINEDEBUG=-all WINEPATH="Z:$prefix" \
            "$wine" "$work/example-build/example_host.exe" "$kind" "Z:$prefix/varnsgen.dll" 2>&1); then
        echo "FAIL: example_host.exe $kind exited with an error: $out"
        status=1
    elif [[ "$out" != *"Type"* || "$out" != *"Attributes:"* ]]; then
        echo "FAIL: example_host.exe $kind printed no character: $out"
        status=1
    fi
done
[[ $status -eq 0 ]] && echo "the example host, cross-built against the installed folder, rolls under wine"
exit "$status"
