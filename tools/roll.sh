#!/usr/bin/env bash
# Installs what is missing, builds varnsgen and rolls a character with varns-roll.
# Arguments go to varns-roll (default: one monster).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
exec build/release/host/varns-roll "$@"
