#!/usr/bin/env bash
# Takes the two screenshots of the window in docs/: before Start and a few
# seconds into the games. Runs kd under its own Xvfb.
#   bench/view/screenshots.sh [build dir] [seconds into the games]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
wait_game=${2:-6}
# ImageMagick only makes these pictures, so it is installed here, not listed.
if ! [ -x /usr/bin/import ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get install -y -qq --no-install-recommends imagemagick >/dev/null
fi
[ -x "$build/bin/kd" ] || { echo "no $build/bin/kd: build first" >&2; exit 1; }
export KD_TOP=$top KD_BIN=$build/bin WAIT_GAME=$wait_game
exec xvfb-run -a -s '-screen 0 1024x768x24' bash -c '
  set -euo pipefail
  cd "$KD_BIN"
  ./kd --seed 7 2>/dev/null & pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  for _ in $(seq 100); do id=$(xdotool search --onlyvisible --name "^kd\$" 2>/dev/null | head -1 || true); [ -n "$id" ] && break; sleep 0.1; done
  [ -n "$id" ] || { echo "no window" >&2; exit 1; }
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  shot() { /usr/bin/import -window root "$1.full.png"; /usr/bin/convert "$1.full.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"; rm "$1.full.png"; }
  shot "$KD_TOP/docs/window-start.png"
  # Start: 9840, 600 twips, 675 x 375
  xdotool mousemove --window "$id" 678 52 click 1
  sleep "$WAIT_GAME"
  shot "$KD_TOP/docs/window-game.png"
'
