#!/usr/bin/env bash
# Clips and memory. Clip speed for (mp4, webm) x (30, 60 fps) x (scale 1, 2),
# pinned to one core: the clip's length over the wall time of the whole
# command (search, render, encode, write), and over its CPU time (user +
# system, what the figure means on a machine shared with other work). Peak
# RSS (/usr/bin/time) of the window (under Xvfb, opened and left for a few
# seconds), of `kd --simulate 100000` and of each clip.
# Usage: bench/record/run.sh [build dir] [clip seconds (default 60)]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$top/build}")
seconds=${2:-60}
kd="$build/bin/kd"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Seed 1 from its first game's spin, widened to exactly the span asked for.
span=$("$kd" --simulate 3 --seed 1 --json | grep -o '"virtual_ms":[0-9]*' | cut -d: -f2)
first=1500
after=$((seconds * 1000 - (span - first)))
if [ "$after" -lt 0 ] || [ "$after" -gt 60000 ]; then echo "games 1-3 of seed 1 last $((span - first)) ms: pick another span" >&2; exit 1; fi
pin() {  # cores, command...
    local cores=$1
    shift
    python3 -c 'import os, sys; os.sched_setaffinity(0, set(map(int, sys.argv[1].split(",")))); os.execvp(sys.argv[2], sys.argv[2:])' "$cores" "$@"
}
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-6s %4s %6s %8s %10s %10s %12s\n' format fps scale wall_s speed cpu_speed peak_rss_MB
for ext in mp4 webm; do
    for fps in 30 60; do
        for scale in 1 2; do
            (cd "$build/bin" && pin 0 /usr/bin/time -f '%e %M %U %S' -o "$tmp/time" \
                "$kd" --record "$tmp/clip.$ext" --seed 1 --games 1-3 --after "$after" --fps "$fps" --scale "$scale" 2>/dev/null)
            read -r wall rss user sys < "$tmp/time"
            printf '%-6s %4s %6s %8s %10s %10s %12s\n' "$ext" "$fps" "$scale" "$wall" \
                "$(awk -v s="$seconds" -v w="$wall" 'BEGIN { printf "%.2fx", s / w }')" \
                "$(awk -v s="$seconds" -v u="$user" -v y="$sys" 'BEGIN { printf "%.2fx", s / (u + y) }')" \
                "$(awk -v k="$rss" 'BEGIN { printf "%.0f", k / 1024 }')"
        done
    done
done
/usr/bin/time -f '%M' -o "$tmp/time" "$kd" --simulate 100000 --seed 1 > /dev/null
echo "kd --simulate 100000: peak RSS $(awk '{ printf "%.1f", $1 / 1024 }' "$tmp/time") MB"
(cd "$build/bin" && xvfb-run -a -s '-screen 0 1024x768x24' /usr/bin/time -f '%M' -o "$tmp/time" \
    timeout -s TERM 6 "$kd" --seed 1 --mute > /dev/null 2>&1) || true
echo "window (opened, 6 s): peak RSS $(tail -1 "$tmp/time" | awk '{ printf "%.1f", $1 / 1024 }') MB"
