#!/usr/bin/env bash
# The window's benchmark on a real X server (Xvfb): start-up to first paint,
# idleness before Start, CPU and wake-ups over a stretch of games, peak memory.
#   bench/view/run.sh [build dir] [seconds of games]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
seconds=${2:-60}
[ -x "$build/bin/view_bench" ] || { echo "no $build/bin/view_bench: build first" >&2; exit 1; }
cd "$build/bin"   # where the sound files are
exec xvfb-run -a -s '-screen 0 1024x768x24' bash -c \
  'export KD_BENCH_T0_NS=$(date +%s%N); exec ./view_bench --seconds "$1" --idle 5 "${@:2}"' bash "$seconds" "${@:3}" 2>/dev/null
