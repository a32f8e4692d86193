#!/usr/bin/env bash
# Builds kd and opens its window. Arguments are passed to kd (e.g. --seed 5).
# The program starts in its own folder: the sound files are looked up there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
KD_TARGET=kd "$top/scripts/build.sh"
cd "${KD_BUILD_DIR:-$top/build}/bin"
exec ./kd "$@"
