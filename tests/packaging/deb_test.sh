#!/usr/bin/env bash
# deb_test.sh CPACK BUILD_DIR READELF
#
# Makes the .deb and the tarball with CPack (into a temporary folder) and checks:
#   - the .deb's files (dpkg-deb -c): the install layout under /usr, nothing else
#   - its control data (dpkg-deb -I): name, version, architecture, section, and dependencies
#     from dpkg-shlibdeps (the C and C++ runtimes)
#   - its binaries are stripped (the installed layout itself rolls: installed_roll_test.sh)
#   - the tarball holds the same files under one top folder
# Installing the .deb for real (dpkg -i) is in the README, not here.
set -uo pipefail
cpack=$1 build=$2 readelf=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! "$cpack" -G "DEB;TGZ" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/log" 2>&1; then
    cat "$work/log"
    echo "FAIL: cpack failed"
    exit 1
fi
debs=("$work"/out/*.deb)
tarballs=("$work"/out/*.tar.gz)
if [[ ${#debs[@]} -ne 1 || ! -f "${debs[0]}" || ${#tarballs[@]} -ne 1 || ! -f "${tarballs[0]}" ]]; then
    echo "FAIL: cpack made $(ls "$work/out"), not one .deb and one tarball"
    exit 1
fi
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[[ "$(basename "$deb")" == "varnsgen_1.0.0-1_${arch}.deb" ]] || fail "file name $(basename "$deb")"

# The install layout (layout.txt, which install_test.sh reads too): every component's files.
files=$(awk '{print $2}' "$(dirname "$0")/layout.txt")

# File list: regular files only (directories end in /), without the leading ".".
got=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | LC_ALL=C sort)
want=$(sed 's|^|usr/|' <<<"$files" | LC_ALL=C sort)
difference=$(diff <(echo "$want") <(echo "$got"))
[[ -z "$difference" ]] || fail ".deb files differ (< missing, > extra):
$difference"
# Every entry is a root-owned file of the package (no build paths, no /usr/local).
if dpkg-deb -c "$deb" | awk '{print $2, $6}' | grep -v '^root/root \./\(usr/.*\)\?$'; then
    fail "entries not owned by root or outside /usr"
fi

# Control data.
field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == varnsgen ]] || fail "Package: $(field Package)"
[[ "$(field Version)" == 1.0.0-1 ]] || fail "Version: $(field Version)"
[[ "$(field Architecture)" == "$arch" ]] || fail "Architecture: $(field Architecture)"
[[ "$(field Section)" == games ]] || fail "Section: $(field Section)"
[[ -n "$(field Maintainer)" ]] || fail "no Maintainer"
[[ "$(field Description)" == "Character-generator plug-in of The Varns Creator"* ]] ||
    fail "Description: $(field Description)"
depends=$(field Depends)
for library in libc6 libstdc++6 libgcc-s1; do
    [[ "$depends" =~ (^|, )"$library"\ \(\>=\ [0-9] ]] ||
        fail "Depends lacks a versioned $library (dpkg-shlibdeps): $depends"
done
dpkg-deb -I "$deb" >"$work/info" || fail "dpkg-deb -I failed"

# Unpacked: stripped binaries.
dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
for binary in usr/bin/varns-roll usr/lib/varnsgen/libvarnsgen.so usr/lib/varnsgen/libCommon.so; do
    if "$readelf" -S "$work/root/$binary" | grep -q '\.symtab'; then
        fail "$binary is not stripped"
    fi
done

# The tarball: the same files under varnsgen-<version>-linux-<processor>/.
top=$(basename "${tarballs[0]}" .tar.gz)
got=$(tar -tzf "${tarballs[0]}" | grep -v '/$' | LC_ALL=C sort)
want=$(sed "s|^|$top/|" <<<"$files" | LC_ALL=C sort)
difference=$(diff <(echo "$want") <(echo "$got"))
[[ -z "$difference" ]] || fail "tarball files differ (< missing, > extra):
$difference"

if [[ $failures -ne 0 ]]; then
    echo "$failures checks failed"
    exit 1
fi
echo "$(basename "$deb"): files, control data, stripped binaries and varns-roll all good"
