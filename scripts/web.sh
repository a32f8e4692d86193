#!/usr/bin/env bash
# Builds the web edition into build-web/ (the core on WebAssembly and the
# page) and serves it at http://127.0.0.1:8037/ (KD_WEB_PORT, or --port N).
#   scripts/web.sh               build and serve
#   scripts/web.sh --build-only  build, print where the site is
# KD_WERROR=1 treats compiler warnings as errors, as in scripts/build.sh.
# The site (build-web/site/) is static and self-contained: any static host
# serves it as it is. Served here by web/serve.mjs as a host should: the
# brotli or gzip copy made at build time by the browser's Accept-Encoding,
# versioned requests cached for a year, the rest revalidated.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
port=${KD_WEB_PORT:-8037}
serve=1
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=$2; shift 2 ;;
    --port=*) port=${1#--port=}; shift ;;
    --build-only) serve=0; shift ;;
    *) echo "usage: scripts/web.sh [--port N] [--build-only]" >&2; exit 2 ;;
  esac
done
"$top/scripts/deps.sh"
dir=${KD_WEB_BUILD_DIR:-$top/build-web}
# Debian's emscripten runs its optimizer on node; a node that is not
# Debian's own does not look in Debian's module folder by itself.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
log=$(mktemp)
trap 'rm -f "$log"' EXIT
emcmake cmake -S "$top" -B "$dir" -DKD_CORE_ONLY=ON -DCMAKE_BUILD_TYPE=Release \
  -DKD_WERROR=$([ "${KD_WERROR:-0}" = 1 ] && echo ON || echo OFF) >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
cmake --build "$dir" -j"${KD_JOBS:-$(nproc)}" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
site=$dir/site
if [ "$serve" = 0 ]; then
  echo "$site"
  exit 0
fi
exec node "$top/web/serve.mjs" "$site" --port "$port" --host 127.0.0.1
