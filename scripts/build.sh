#!/usr/bin/env bash
# Configures and builds into build/ (or $KD_BUILD_DIR). Extra arguments go to
# cmake; $KD_TARGET builds one target (and what it needs) instead of all;
# KD_WERROR=1 treats compiler warnings as errors (CI does); KD_JOBS caps the
# parallel jobs (default: every processor).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
dir=${KD_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=${KD_BUILD_TYPE:-RelWithDebInfo} \
    -DKD_WERROR=$([ "${KD_WERROR:-0}" = 1 ] && echo ON || echo OFF) "$@" >/dev/null
cmake --build "$dir" -j"${KD_JOBS:-$(nproc)}" ${KD_TARGET:+--target "$KD_TARGET"}
