#!/usr/bin/env bash
# Installs what building and testing varnsgen needs on Debian, where it is missing.
#   tools/setup.sh --release  the release build alone (what tools/roll.sh needs)
#   tools/setup.sh            the release build and every native test suite
#   tools/setup.sh --windows  also the 32-bit Windows cross compilers and wine
set -euo pipefail

sets=(release tests)
case "${1:-}" in
    --release) sets=(release) ;;
    --windows) sets=(release tests windows) ;;
    "") ;;
    *)
        echo "usage: tools/setup.sh [--release | --windows]" >&2
        exit 2
        ;;
esac

# The release build: compiler, CMake, Ninja, the host's header-only libraries (toml++ for the
# rules file, Boost for the server's Beast and Asio), the man page (scdoc makes it from
# docs/varns-roll.1.scd).
release=(cmake ninja-build g++ nlohmann-json3-dev libfmt-dev libtomlplusplus-dev
         libboost-dev scdoc)
# The test suites: sanitizers and the fuzzer (clang), GoogleTest, benchmarks (with RapidJSON, the
# other JSON writer they measure), valgrind, the Python checks, the Markdown test (cmark-gfm), the
# browser tests (chromium, poppler-utils, the cards' font DejaVu Sans with its condensed face, and
# Selenium with chromium-driver for the server's pages), dpkg-dev (dpkg-shlibdeps for the .deb's
# dependencies, dpkg-buildflags for the hardening test, and devscripts for its hardening-check),
# pkg-config, lintian, the manual page's checks (groff, man, and mandoc's lint), the shells
# whose completions the packaging tests ask (zsh, fish), gcovr for the coverage figures, Java for
# the Nu Html Checker that checks every HTML page (the checker itself comes from npm, below), and
# emscripten for the WebAssembly page (the wasm preset) with GoogleTest's sources for its tests
# under node.
tests=(clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev valgrind
       python3 cmark-gfm chromium poppler-utils fonts-dejavu-core fonts-dejavu-extra
       python3-selenium chromium-driver dpkg-dev pkgconf lintian groff-base man-db mandoc
       devscripts zsh fish default-jre-headless gcovr emscripten googletest)
# npm itself where the machine has no Node.js of its own, and the certificates its download of
# vnu-jar needs over HTTPS (Debian's nodejs only recommends them, and recommends are not taken).
command -v npm >/dev/null || tests+=(npm)
tests+=(ca-certificates)
# The 32-bit Windows build: mingw-w64 (posix threads), wine, GoogleTest's sources.
windows=(g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386 googletest)

missing() {
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>&1 | grep -q "install ok installed" ||
            echo "$pkg"
    done
}

as_root() {
    if [[ $(id -u) -eq 0 ]]; then "$@"
    elif [[ -n $(command -v sudo) ]]; then sudo "$@"
    else return 1
    fi
}

install() {
    local packages=("$@") log
    [[ ${#packages[@]} -eq 0 ]] && return 0
    echo "setup: installing ${packages[*]}" >&2
    log=$(mktemp)  # apt-get's progress, shown only when it fails
    if ! as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq ||
       ! as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
           "${packages[@]}" >"$log"; then
        cat "$log" >&2
        rm -f "$log"
        echo "setup: could not install ${packages[*]}; install them as root with apt-get" >&2
        return 1
    fi
    rm -f "$log"
}

wanted=("${release[@]}")
[[ " ${sets[*]} " == *" tests "* ]] && wanted+=("${tests[@]}")
mapfile -t need < <(missing "${wanted[@]}")
install "${need[@]}"

# The Nu Html Checker (npm's vnu-jar, a pinned version) in the user's cache folder, never over
# the system's files; tests/browser/html_check.py looks for it there. Its install script, which
# would fetch a Java of its own, does not run: Debian's Java runs it.
vnu_version=$(<"$(dirname "${BASH_SOURCE[0]}")/vnu-jar.version")  # html_check.py reads it too
vnu_dir=${XDG_CACHE_HOME:-$HOME/.cache}/varnsgen/vnu-jar-$vnu_version
if [[ " ${sets[*]} " == *" tests "* && ! -f $vnu_dir/node_modules/vnu-jar/build/dist/vnu.jar ]]; then
    echo "setup: installing vnu-jar $vnu_version into $vnu_dir" >&2
    mkdir -p "$vnu_dir"
    npm install --prefix "$vnu_dir" --ignore-scripts --no-audit --no-fund --loglevel=error \
        "vnu-jar@$vnu_version" >&2 || {
        echo "setup: could not install vnu-jar $vnu_version with npm" >&2
        exit 1
    }
fi

if [[ " ${sets[*]} " == *" windows "* ]]; then
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        as_root dpkg --add-architecture i386 || {
            echo "setup: cannot add the i386 architecture that wine32 needs; as root run:" >&2
            echo "  dpkg --add-architecture i386 && apt-get update &&" \
                 "apt-get install ${windows[*]}" >&2
            exit 1
        }
    fi
    mapfile -t need < <(missing "${windows[@]}")
    install "${need[@]}"
fi
