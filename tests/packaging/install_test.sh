#!/usr/bin/env bash
# install_test.sh CMAKE BUILD_DIR SOURCE_DIR CXX READELF LIBARCH
#
# Installs the build into temporary prefixes and checks, as a host author and a player would
# meet them:
#   - the layout of a full install, and that the runtime and development components split it
#   - the run paths: the built and the installed plug-in look for Common in their own folder
#     alone ($ORIGIN), and nothing else shipped carries a run path with a build path or an empty
#     entry; a plug-in moved away from Common does not pick one up from the working directory
#   - the example host, copied from the installed prefix (the development component ships its
#     sources), configures with find_package(varnsgen) against the prefix alone, builds and
#     rolls; and builds again from pkg-config's flags
set -uo pipefail
cmake=$1 build=$2 source=$3 cxx=$4 readelf=$5 libarch=$6

source "$(dirname "$0")/checks.sh"
# Files and links under a folder, relative to it, sorted.
list_files() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort); }
# Compares a folder's files with an expected list (one per line).
expect_files() {
    local what=$1 dir=$2 expected=$3
    local difference
    difference=$(diff <(LC_ALL=C sort <<<"$expected") <(list_files "$dir"))
    [[ -z "$difference" ]] || fail "$what: files differ from the expected list (< missing, > extra):
$difference"
}
run_quiet() {
    local log=$work/log
    if ! "$@" >"$log" 2>&1; then
        fail "$* failed:"
        cat "$log"
        return 1
    fi
}

# The install layout, a component and a path a line (layout.txt, which deb_test.sh reads too).
layout() {
    awk -v c="$1" -v page="${VARNSGEN_PAGE_MADE:-}" '$1 == c && ($3 != "page" || page != "") \
        {print $2}' "$(dirname "$0")/layout.txt" | sed "s|^LIBARCH/|$libarch/|"
}
runtime=$(layout runtime)
development=$(layout development)

prefix=$work/prefix
run_quiet "$cmake" --install "$build" --prefix "$prefix" || exit 1
expect_files "full install" "$prefix" "$runtime
$development"
for component in runtime development; do
    run_quiet "$cmake" --install "$build" --prefix "$work/$component" --component "$component" &&
        expect_files "--component $component" "$work/$component" "${!component}"
done

# Run paths, read from the dynamic section.
runpaths() { "$readelf" -d "$1" | sed -nE 's/.*\((RPATH|RUNPATH)\).*\[(.*)\]/\2/p'; }
for plugin in "$build/plugin/libvarnsgen.so" "$prefix/lib/varnsgen/libvarnsgen.so"; do
    got=$(runpaths "$plugin")
    [[ "$got" == '$ORIGIN' ]] || fail "$plugin: run path '$got', not exactly \$ORIGIN"
done
[[ -f "$build/plugin/libCommon.so" ]] ||
    fail "the build tree's Common is not beside its plug-in ($build/plugin)"
for binary in "$build/host/varns-roll" "$build/host/libvarnsgen.so" "$build/host/libCommon.so" \
              "$prefix/bin/varns-roll" "$prefix/lib/varnsgen/libCommon.so"; do
    got=$(runpaths "$binary")
    [[ -z "$got" || "$got" == '$ORIGIN' ]] || fail "$binary: run path '$got'"
done

# A plug-in without Common beside it, run from a folder that holds one: the load must fail.
mkdir -p "$work/lonely" "$work/cwd"
cp "$prefix/lib/varnsgen/libvarnsgen.so" "$work/lonely/"
cp "$prefix/lib/varnsgen/libCommon.so" "$work/cwd/"
if (cd "$work/cwd" && env -u LD_LIBRARY_PATH "$prefix/bin/varns-roll" \
        --plugin "$work/lonely/libvarnsgen.so" monster >"$work/lonely.out" 2>&1); then
    fail "a plug-in without Common beside it loaded (Common came from the working directory)"
elif ! grep -q libCommon.so "$work/lonely.out"; then
    fail "the failed load does not name libCommon.so: $(cat "$work/lonely.out")"
fi

monster_type="The Varns Creator Random Intelligent Supernatural Demon"

# The example host against the prefix alone: no system packages, no registry, a copy of its
# sources, and nothing of the source or build tree on its compile lines.
cp -r "$prefix/share/doc/libvarnsgen-dev/examples/host" "$work/example"
if run_quiet "$cmake" -S "$work/example" -B "$work/example-build" -G Ninja \
        -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
        -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
        "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Wpedantic -Werror" &&
   run_quiet "$cmake" --build "$work/example-build"; then
    if grep -qF -e "$source" -e "$build" "$work/example-build/compile_commands.json"; then
        fail "the example's compile line reaches into the source or build tree:
$(cat "$work/example-build/compile_commands.json")"
    fi
    for kind in human predator monster; do
        if ! out=$(cd "$work" && "$work/example-build/example_host" "$kind" 2>&1); then
            fail "example_host $kind failed: $out"
        elif [[ "$out" != *"Type"* || "$out" != *"Attributes:"* ]]; then
            fail "example_host $kind printed no character: $out"
        fi
    done
    [[ "$(cd "$work" && "$work/example-build/example_host" monster)" == *"$monster_type"* ]] ||
        fail "example_host monster rolled no monster"
    # A file that cannot be loaded is named with the loader's reason; a library without the
    # generator, by the export's name.
    out=$("$work/example-build/example_host" human /nonexistent.so 2>&1)
    [[ $? -eq 1 && "$out" == "cannot load /nonexistent.so: "*"No such file or directory" ]] ||
        fail "example_host with a missing file: $out"
    common=$prefix/lib/varnsgen/libCommon.so
    out=$("$work/example-build/example_host" human "$common" 2>&1)
    [[ $? -eq 1 && "$out" == "$common has no export _Z12MakeHumanRCCR6Record" ]] ||
        fail "example_host with a library that lacks the generator: $out"
fi

# The same example from pkg-config's flags and plug-in path.
export PKG_CONFIG_LIBDIR="$prefix/$libarch/pkgconfig" PKG_CONFIG_PATH=
if ! cflags=$(pkg-config --cflags varnsgen) || ! plugin=$(pkg-config --variable=plugin varnsgen); then
    fail "pkg-config does not read varnsgen.pc"
elif [[ ! -f "$plugin" ]]; then
    fail "pkg-config's plug-in path $plugin is no file"
else
    # shellcheck disable=SC2086  # cflags is a list of flags
    if run_quiet "$cxx" -std=c++17 -Wall -Wextra -Werror $cflags "-DVARNSGEN_PLUGIN=\"$plugin\"" \
            "$work/example/main.cpp" -o "$work/example_pc" -ldl; then
        out=$("$work/example_pc" monster 2>&1) || fail "example_host from pkg-config failed: $out"
        [[ "$out" == *"$monster_type"* ]] || fail "example_host from pkg-config: $out"
    fi
fi

if [[ $failures -ne 0 ]]; then
    echo "$failures checks failed"
    exit 1
fi
echo "install layout, components, run paths, installed varns-roll and the example host: all good"
