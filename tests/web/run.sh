#!/usr/bin/env bash
# The web edition's browser tests: builds the site (scripts/web.sh), installs
# the test's npm packages from the lock file, runs every row in one headless
# Chromium.  run.sh KD DESKTOP_REFERENCE OUT [row...]
# KD_WEB_TEST names the rows' file (default web_test.js; app_test.js holds
# the checkers', the server's and the phone's rows).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
kd=$(realpath "$1") reference=$(realpath "$2") out=$(realpath -m "$3")
shift 3
site=$("$top/scripts/web.sh" --build-only | tail -1)
if ! command -v npm >/dev/null; then
  # Debian's nodejs comes without npm; a nodejs from elsewhere brings its own.
  echo "kd: installing npm" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends npm >/dev/null
fi
cd "$here"
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error >/dev/null
fi
exec node "${KD_WEB_TEST:-web_test.js}" --site "$site" --kd "$kd" --reference "$reference" --out "$out" "$@"
