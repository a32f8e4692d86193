#!/usr/bin/env bash
# Measures the latency from a play() call to sound on the monitor of a private
# PulseAudio null sink (median and worst of 50 cues). Builds first.
#   bench/sound/run.sh [CUES]     (KD_BUILD_DIR picks the build folder)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
dir=${KD_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=${KD_BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$dir" -j"$(nproc)" --target bench_sound_latency >/dev/null
# shellcheck source=../../tests/sound/pulse_server.sh
. "$top/tests/sound/pulse_server.sh"
pulse_init
trap pulse_cleanup EXIT
pulse_start || { echo "could not start a PulseAudio server: no figures" >&2; exit 1; }
cd "$dir/bin"
./bench_sound_latency "${1:-50}"
