#!/usr/bin/env bash
# kd --record speed and memory: a one-minute span at 60 fps, 703 x 666, as
# MP4 (and WebM), on one core and on two. Speed is the clip's length over the
# wall time of the whole command (search, render, encode, write); CPU is
# user + system seconds (what the figures mean on a machine shared with
# other work); peak RSS from /usr/bin/time. Usage: bench/record/run.sh [build dir]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$top/build}")
kd="$build/bin/kd"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Seed 1's games 1 to 9 at 60 fps, widened to exactly 60 s.
span=$("$kd" --simulate 9 --seed 1 --json | grep -o '"virtual_ms":[0-9]*' | cut -d: -f2)
first=1500
after=$((60000 - (span - first)))
if [ "$after" -lt 0 ] || [ "$after" -gt 60000 ]; then echo "games 1-9 of seed 1 last $((span - first)) ms: pick another range" >&2; exit 1; fi
pin() {  # cores, command...
    local cores=$1
    shift
    python3 -c 'import os, sys; os.sched_setaffinity(0, set(map(int, sys.argv[1].split(",")))); os.execvp(sys.argv[2], sys.argv[2:])' "$cores" "$@"
}
printf '%-6s %-6s %8s %8s %8s %12s\n' format cores wall_s speed cpu_s peak_rss_MB
for ext in mp4 webm; do
    for cores in 0 0,1; do
        n=$(echo "$cores" | tr ',' '\n' | wc -l)
        (cd "$build/bin" && pin "$cores" /usr/bin/time -f '%e %M %U %S' -o "$tmp/time" \
            "$kd" --record "$tmp/clip.$ext" --seed 1 --games 1-9 --after "$after" 2>/dev/null)
        read -r wall rss user sys < "$tmp/time"
        printf '%-6s %-6s %8s %8s %8s %12s\n' "$ext" "$n" "$wall" \
            "$(awk -v w="$wall" 'BEGIN { printf "%.1fx", 60 / w }')" "$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.1f", u + s }')" \
            "$(awk -v k="$rss" 'BEGIN { printf "%.0f", k / 1024 }')"
    done
done
