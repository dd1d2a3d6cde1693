#!/usr/bin/env bash
# deb_test.sh CPACK BUILD_DIR READELF LIBARCH HARDENED
#
# Makes the two .deb packages and the tarball with CPack (into a temporary folder) and checks:
#   - each package's files (dpkg-deb -c): its component's part of the install layout under
#     /usr (layout.txt, LIBARCH the multiarch library folder), nothing else
#   - their control data: names, version, architecture, section, maintainer, dependencies
#     (dpkg-shlibdeps for varnsgen; libvarnsgen-dev on varnsgen of the same version)
#   - lintian --pedantic -I passes both with no tag (HARDENED 0, a build that does not ship:
#     no error and no warning); cpack prints no warning
#   - binaries stripped (.comment too), the man page and changelogs gzipped, the man page clean for groff
#   - the tarball holds every file of both under one top folder
# Installing the .deb for real (dpkg -i) is in docs/building.md, not here.
set -uo pipefail
cpack=$1 build=$2 readelf=$3 libarch=$4 hardened=$5

source "$(dirname "$0")/checks.sh"

if ! "$cpack" -G "DEB;TGZ" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/log" 2>&1; then
    cat "$work/log"
    echo "FAIL: cpack failed"
    exit 1
fi
arch=$(dpkg --print-architecture)
runtime_deb=$work/out/varnsgen_1.0.0-1_${arch}.deb
dev_deb=$work/out/libvarnsgen-dev_1.0.0-1_${arch}.deb
tarballs=("$work"/out/*.tar.gz)
made=$(cd "$work/out" && shopt -s nullglob && printf '%s ' *.deb *.tar.gz)
if [[ ! -f "$runtime_deb" || ! -f "$dev_deb" || ${#tarballs[@]} -ne 1 || ! -f "${tarballs[0]}" ]]; then
    echo "FAIL: cpack made $made, not varnsgen and libvarnsgen-dev 1.0.0-1 and one tarball"
    exit 1
fi
[[ $(ls "$work"/out/*.deb | wc -l) -eq 2 ]] || fail "cpack made more than two packages: $made"

# The install layout, a component and a path a line (install_test.sh reads it too).
layout() {
    awk -v c="$1" -v page="${VARNSGEN_PAGE_MADE:-}" \
        '$1 !~ /^#/ && (c == "" || $1 == c) && ($3 != "page" || page != "") {print $2}' \
        "$(dirname "$0")/layout.txt" |
        sed "s|^LIBARCH/|$libarch/|"
}
# Regular files of a package (directories end in /), without the leading ".".
deb_files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | LC_ALL=C sort; }

check_deb() {
    local deb=$1 component=$2 name=$3 section=$4
    local difference
    difference=$(diff <(layout "$component" | sed 's|^|usr/|' | LC_ALL=C sort) <(deb_files "$deb"))
    [[ -z "$difference" ]] || fail "$name: files differ from the $component layout (< missing, > extra):
$difference"
    # Every entry is a root-owned file under /usr (no build paths, no /usr/local).
    if dpkg-deb -c "$deb" | awk '{print $2, $6}' | grep -v '^root/root \./\(usr/.*\)\?$'; then
        fail "$name: entries not owned by root or outside /usr"
    fi
    field() { dpkg-deb -f "$deb" "$1"; }
    [[ "$(field Package)" == "$name" ]] || fail "$name: Package: $(field Package)"
    [[ "$(field Version)" == 1.0.0-1 ]] || fail "$name: Version: $(field Version)"
    [[ "$(field Architecture)" == "$arch" ]] || fail "$name: Architecture: $(field Architecture)"
    [[ "$(field Section)" == "$section" ]] || fail "$name: Section: $(field Section)"
    [[ "$(field Maintainer)" == "varnsgen developers <"*@*">" ]] ||
        fail "$name: Maintainer: $(field Maintainer)"
    # No maintainer scripts: the private library folder needs no ldconfig.
    local scripts
    scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'post|pre' || true)
    [[ -z "$scripts" ]] || fail "$name: maintainer scripts $scripts"
}
check_deb "$runtime_deb" runtime varnsgen utils
check_deb "$dev_deb" development libvarnsgen-dev libdevel

depends=$(dpkg-deb -f "$runtime_deb" Depends)
for library in libc6 libstdc++6 libgcc-s1; do
    [[ "$depends" =~ (^|, )"$library"\ \(\>=\ [0-9] ]] ||
        fail "varnsgen: Depends lacks a versioned $library (dpkg-shlibdeps): $depends"
done
[[ "$(dpkg-deb -f "$runtime_deb" Description)" == "Character-generator plug-in of The Varns Creator"* ]] ||
    fail "varnsgen: Description: $(dpkg-deb -f "$runtime_deb" Description)"
[[ "$(dpkg-deb -f "$dev_deb" Depends)" == "varnsgen (= 1.0.0-1)" ]] ||
    fail "libvarnsgen-dev: Depends: $(dpkg-deb -f "$dev_deb" Depends), not varnsgen (= 1.0.0-1)"

# lintian, as strictly as it judges: no tag at all, pedantic and informational ones included
# (the packages' own overrides count, each with its reason in cmake/debian/lintian-overrides.in).
lintian --pedantic -I --fail-on error,warning,info,pedantic "$runtime_deb" "$dev_deb" \
    >"$work/lintian" 2>&1
status=$?
tags=$(grep -v 'root privileges' "$work/lintian")
if [[ $hardened != 1 ]]; then
    # A build that is not what ships (Debug, sanitized, fuzzing: unhardened, and clang's
    # string constants split into words that lintian's speller reads) answers for errors and
    # warnings alone.
    tags=$(grep -E '^[EW]: ' <<<"$tags")
    [[ -z "$tags" ]] && status=0
fi
[[ $status -eq 0 && -z "$tags" ]] || fail "lintian --pedantic -I (status $status):
$tags"
# cpack itself warns of nothing.
if grep -i 'warning' "$work/log"; then
    fail "cpack warned (above)"
fi

# Unpacked: stripped binaries, gzipped documents, a clean manual.
for deb in "$runtime_deb" "$dev_deb"; do
    dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x $deb failed"
done
for binary in usr/bin/varns-roll usr/lib/varnsgen/libvarnsgen.so usr/lib/varnsgen/libCommon.so; do
    if "$readelf" -S "$work/root/$binary" | grep -q '\.symtab'; then
        fail "$binary is not stripped"
    fi
    if "$readelf" -S "$work/root/$binary" | grep -q '\.comment'; then
        fail "$binary keeps its .comment section"
    fi
done
for file in usr/share/man/man1/varns-roll.1.gz usr/share/doc/varnsgen/changelog.Debian.gz \
            usr/share/doc/libvarnsgen-dev/changelog.Debian.gz; do
    gzip -t "$work/root/$file" || fail "$file is not gzip"
done
warnings=$(zcat "$work/root/usr/share/man/man1/varns-roll.1.gz" | groff -ww -z -man 2>&1)
[[ -z "$warnings" ]] || fail "the packaged manual page: $warnings"

# The tarball: every file under varnsgen-<version>-linux-<processor>/.
top=$(basename "${tarballs[0]}" .tar.gz)
got=$(tar -tzf "${tarballs[0]}" | grep -v '/$' | LC_ALL=C sort)
want=$(layout "" | sed "s|^|$top/|" | LC_ALL=C sort)
difference=$(diff <(echo "$want") <(echo "$got"))
[[ -z "$difference" ]] || fail "tarball files differ (< missing, > extra):
$difference"

if [[ $failures -ne 0 ]]; then
    echo "$failures checks failed"
    exit 1
fi
echo "varnsgen and libvarnsgen-dev: files, control data, lintian, stripped binaries, tarball all good"
