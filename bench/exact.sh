#!/usr/bin/env bash
# Whole-program figures of kd --exact N: CPU time (user + system, one core)
# and peak RSS for growing N. Usage: bench/exact.sh [build dir] [N ...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kd=${1:-$top/build}/bin/kd
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 3000 10000 100000)
for n in "${sizes[@]}"; do
    /usr/bin/time -f "%U %S %e %M" -o /tmp/kd-exact.$$ "$kd" --exact "$n" --json > /dev/null
    read -r user sys wall rss < /tmp/kd-exact.$$
    awk -v n="$n" -v u="$user" -v s="$sys" -v w="$wall" -v r="$rss" \
        'BEGIN { printf "%8d games  CPU %7.2f s  wall %7.2f s  peak RSS %6.1f MB\n", n, u + s, w, r / 1024 }'
done
rm -f /tmp/kd-exact.$$
