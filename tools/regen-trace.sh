#!/usr/bin/env bash
# Regenerates the committed reference traces on purpose, after a deliberate
# change of timing. Usage: tools/regen-trace.sh [build dir]
#   seed 7    the first reference: 200 games of an ordinary day
#   seed 271  200 games that tick every stage: every performance (the plain
#             normal hit and the three revivals too), each notice, the
#             premium lamp, the re-lottery and both kinds of jackpot
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kd=${1:-$top/build}/bin/kd
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
for seed in 7 271; do
    "$kd" --simulate 200 --seed "$seed" --trace "$tmp" >/dev/null
    gzip -9n < "$tmp" > "$top/tests/data/seed$seed.trace.gz"
    echo "wrote tests/data/seed$seed.trace.gz ($(wc -l < "$tmp") ticks)"
done
