#!/usr/bin/env bash
# Whole-program figures of the headless run: games per second and peak RSS for
# growing N (RSS must stay flat). Usage: bench/simulate.sh [build dir]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kd=${1:-$top/build}/bin/kd
for n in 10000 100000 1000000; do
    /usr/bin/time -f "%M" -o /tmp/kd-rss.$$ "$kd" --simulate "$n" --seed 1 --json > /tmp/kd-out.$$
    wall=$(grep -o '"wall_ms":[0-9]*' /tmp/kd-out.$$ | cut -d: -f2)
    rss=$(cat /tmp/kd-rss.$$)
    awk -v n="$n" -v w="$wall" -v r="$rss" 'BEGIN { printf "%8d games  %6d ms  %9.0f games/s  peak RSS %5.1f MB\n", n, w, n / (w > 0 ? w : 1) * 1000, r / 1024 }'
done
rm -f /tmp/kd-rss.$$ /tmp/kd-out.$$
