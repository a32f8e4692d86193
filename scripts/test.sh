#!/usr/bin/env bash
# Builds kd and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
cd "${KD_BUILD_DIR:-$top/build}"
ctest --output-on-failure -j"$(nproc)" "$@"
