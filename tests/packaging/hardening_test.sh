#!/usr/bin/env bash
# hardening_test.sh BUILD_DIR READELF PYTHON HARDENING_CHECK "EXTRA_FLAGS"
#
# The build carries Debian's hardening as dpkg-buildflags gives it: every flag that
# DEB_BUILD_MAINT_OPTIONS=hardening=+all adds over hardening=-all, and every one of EXTRA_FLAGS
# (what cmake/hardening.cmake adds beyond them: stack clash and control-flow protection, which
# a newer dpkg gives too), is in the compile command of the plug-in's, Common's and
# varns-roll's sources (compile_commands.json), and every link flag on the link of the three
# binaries (build.ninja); varns-roll is a PIE and all three bind now with RELRO; and
# hardening-check passes on each, a binary that makes no call that fortify protects said so.
set -uo pipefail
build=$1 readelf=$2 python=$3 hardening_check=$4 extra=$5

source "$(dirname "$0")/checks.sh"

# The words of `+all` that `-all` lacks.
added() {
    comm -23 <(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1" | tr ' ' '\n' | sort -u) \
             <(DEB_BUILD_MAINT_OPTIONS=hardening=-all dpkg-buildflags --get "$1" | tr ' ' '\n' | sort -u)
}
mapfile -t compile_flags < <(added CXXFLAGS; added CPPFLAGS; tr ' ' '\n' <<<"$extra" | grep .)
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

# hardening-check's own verdict on each binary, with two checks it cannot pass here named, not
# left out silently:
# - control-flow protection: the linker marks a binary IBT and SHSTK only when every object in
#   it is, and the C library's start files (crti.o) of Debian 12 are not; then the objects of
#   our own sources must carry the mark (-fcf-protection), and the check is left to newer systems;
# - fortify: a binary whose every fortifiable call has a size the compiler cannot know (memcpy
#   through pointers) keeps the plain calls, which hardening-check counts as unprotected; its
#   sources are compiled with _FORTIFY_SOURCE all the same (checked above).
command -v "$hardening_check" >/dev/null || fail "no $hardening_check (package devscripts)"
skip=()
if [[ " $extra " == *" -fcf-protection "* ]] &&
   ! "$readelf" -n "$(c++ -print-file-name=crti.o)" 2>/dev/null | grep -q "IBT, SHSTK"; then
    object=$("$python" -c 'import json, os, shlex, sys
for entry in json.load(open(sys.argv[1])):
    if entry["file"].endswith("/host/main.cpp"):
        words = shlex.split(entry["command"])
        print(os.path.join(entry["directory"], words[words.index("-o") + 1])); break' \
        "$build/compile_commands.json")
    "$readelf" -n "$object" | grep -q "IBT, SHSTK" ||
        fail "host/main.cpp's object is not marked IBT and SHSTK (-fcf-protection)"
    echo "hardening-check: the C library's crti.o carries no IBT and SHSTK mark, so no binary" \
         "linked here can: its control-flow check is not asked; the objects carry the mark"
    skip+=(--nocfprotection)
fi
for binary in host/varns-roll plugin/libvarnsgen.so plugin/libCommon.so; do
    if report=$("$hardening_check" "${skip[@]}" "$build/$binary" 2>&1); then
        continue
    fi
    unprotected=$("$hardening_check" -v "${skip[@]}" "$build/$binary" 2>&1 |
                  sed -n 's/^\s*unprotected: //p' | tr '\n' ' ')
    if grep -q "Fortify Source functions: no, only unprotected functions found" <<<"$report" &&
       report=$("$hardening_check" "${skip[@]}" --nofortify "$build/$binary" 2>&1); then
        echo "hardening-check: $binary makes no call whose size fortify knows (only" \
             "${unprotected}through pointers); its other checks pass"
    else
        fail "hardening-check: $report"
    fi
done

if [[ $failures -ne 0 ]]; then
    echo "$failures checks failed"
    exit 1
fi
echo "hardening: ${compile_flags[*]} ${link_flags[*]} on every binary; varns-roll a PIE"
