#!/usr/bin/env bash
# Installs what building and testing varnsgen needs on Debian, where it is missing.
#   tools/setup.sh            the native toolchain and libraries
#   tools/setup.sh --windows  also the 32-bit Windows cross compilers and wine
set -euo pipefail

want_windows=0
[[ "${1:-}" == "--windows" ]] && want_windows=1

native=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev
        libbenchmark-dev libcli11-dev nlohmann-json3-dev libfmt-dev help2man cmark-gfm valgrind
        python3)
native+=(chromium poppler-utils)  # the browser test: headless Chromium, pdftotext and pdfinfo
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

mapfile -t need < <(missing "${native[@]}")
install "${need[@]}"

if [[ $want_windows -eq 1 ]]; then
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
