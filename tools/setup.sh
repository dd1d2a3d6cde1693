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
# rules file, Boost for the server's Beast and Asio), the man page.
release=(cmake ninja-build g++ libcli11-dev nlohmann-json3-dev libfmt-dev libtomlplusplus-dev
         libboost-dev help2man)
# The test suites: sanitizers and the fuzzer (clang), GoogleTest, benchmarks (with RapidJSON, the
# other JSON writer they measure), valgrind, the Python checks, the Markdown test (cmark-gfm), the
# browser tests (chromium, poppler-utils, and Selenium with chromium-driver for the server's
# pages), the .deb's dependencies (dpkg-shlibdeps from dpkg-dev, which CPack runs on the binaries
# that `file` finds) and pkg-config for the packaging tests.
tests=(clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev valgrind
       python3 cmark-gfm chromium poppler-utils python3-selenium chromium-driver dpkg-dev file
       pkgconf)
# The 32-bit Windows build: mingw-w64 (posix threads), wine, GoogleTest's sources.
windows=(g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386 googletest)

missing() {
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
            echo "$pkg"
    done
}

as_root() {
    if [[ $(id -u) -eq 0 ]]; then "$@"
    elif command -v sudo >/dev/null; then sudo "$@"
    else return 1
    fi
}

install() {
    local packages=("$@")
    [[ ${#packages[@]} -eq 0 ]] && return 0
    echo "setup: installing ${packages[*]}" >&2
    if ! as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq ||
       ! as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
           "${packages[@]}" >/dev/null; then
        echo "setup: could not install ${packages[*]}; install them as root with apt-get" >&2
        return 1
    fi
}

wanted=("${release[@]}")
[[ " ${sets[*]} " == *" tests "* ]] && wanted+=("${tests[@]}")
mapfile -t need < <(missing "${wanted[@]}")
install "${need[@]}"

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
