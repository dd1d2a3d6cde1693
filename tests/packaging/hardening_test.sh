#!/usr/bin/env bash
# hardening_test.sh BUILD_DIR READELF PYTHON
#
# The build carries Debian's hardening as dpkg-buildflags gives it: every flag that
# DEB_BUILD_MAINT_OPTIONS=hardening=+all adds over hardening=-all is in the compile command of
# the plug-in's, Common's and varns-roll's sources (compile_commands.json) and on the link of
# the three binaries (build.ninja); varns-roll is a PIE and all three bind now with RELRO.
set -uo pipefail
build=$1 readelf=$2 python=$3

source "$(dirname "$0")/checks.sh"

# The words of `+all` that `-all` lacks.
added() {
    comm -23 <(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1" | tr ' ' '\n' | sort -u) \
             <(DEB_BUILD_MAINT_OPTIONS=hardening=-all dpkg-buildflags --get "$1" | tr ' ' '\n' | sort -u)
}
mapfile -t compile_flags < <(added CXXFLAGS; added CPPFLAGS)
mapfile -t link_flags < <(added LDFLAGS)
[[ ${#compile_flags[@]} -gt 0 && ${#link_flags[@]} -gt 0 ]] ||
    fail "dpkg-buildflags gives no hardening flags: ${compile_flags[*]} / ${link_flags[*]}"

for source in plugin/random.cpp generators/monster.cpp common/common.cpp host/main.cpp; do
    command=$("$python" -c 'import json, sys
for entry in json.load(open(sys.argv[1])):
    if entry["file"].endswith("/" + sys.argv[2]):
        print(entry["command"]); break' "$build/compile_commands.json" "$source")
    [[ -n "$command" ]] || fail "$source has no compile command"
    for flag in "${compile_flags[@]}"; do
        [[ " $command " == *" $flag "* ]] || fail "$source is compiled without $flag"
    done
done

# A link statement of build.ninja and the variables indented under it.
link_of() {
    awk -v out="$1" '$1 == "build" && $2 == out ":" {on = 1; print; next}
                     on && /^  / {print; next} {on = 0}' "$build/build.ninja"
}
for binary in host/varns-roll plugin/libvarnsgen.so plugin/libCommon.so; do
    statement=$(link_of "$binary")
    [[ -n "$statement" ]] || fail "build.ninja does not link $binary"
    for flag in "${link_flags[@]}"; do
        [[ "$statement" == *"$flag"* ]] || fail "$binary is linked without $flag"
    done
    dynamic=$("$readelf" -d "$build/$binary")
    [[ "$dynamic" == *"BIND_NOW"* ]] || fail "$binary does not bind now"
    "$readelf" -lW "$build/$binary" | grep -q GNU_RELRO || fail "$binary has no RELRO segment"
done
"$readelf" -d "$build/host/varns-roll" | grep -q "FLAGS_1.*PIE" || fail "varns-roll is not a PIE"

if [[ $failures -ne 0 ]]; then
    echo "$failures checks failed"
    exit 1
fi
echo "hardening: ${compile_flags[*]} ${link_flags[*]} on every binary; varns-roll a PIE"
