#!/usr/bin/env bash
# Regenerates the committed reference trace on purpose, after a deliberate
# change of timing. Usage: tools/regen-trace.sh [build dir]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kd=${1:-$top/build}/bin/kd
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
"$kd" --simulate 200 --seed 7 --trace "$tmp" >/dev/null
gzip -9n < "$tmp" > "$top/tests/data/seed7.trace.gz"
echo "wrote tests/data/seed7.trace.gz ($(wc -l < "$tmp") ticks)"
