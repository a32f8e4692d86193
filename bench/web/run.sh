#!/usr/bin/env bash
# The web edition's benchmark (not a test): builds the site, then measures it
# in headless Chromium.
#   bench/web/run.sh [seconds of play, default 60] [cold loads, default 5]
# KD_BENCH_SPEED=8 plays at x8 (default x1).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
site=$("$top/scripts/web.sh" --build-only | tail -1)
(cd "$top/tests/web" && { [ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error >/dev/null; })
exec node "$here/web_bench.js" "$site" "${1:-60}" "${2:-5}"
