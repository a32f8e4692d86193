#!/usr/bin/env bash
# Screenshots of the notices in docs/, each from a seeded run of the real
# window under its own Xvfb, grabbed at a chosen time after the Start click:
#   notice-spear.png       seed 101, the shot of a burst from 4.25 s where the spear
#                          stands clear of the title (spear notice from 4.10 s)
#   notice-characters.png  seed 110, 4.60 s (mini-characters from 4.01 s, 1.34 s run)
#   premium-lamp.png       seed 182, the first of a burst from 7.05 s with the disc
#                          yellow (lamp lit at 7.00 s)
#   title-flash.png        seed 101, the first of a burst from 4.12 s with the title lit
# Lights flash and spears jump every 100 ms, closer than the click's timing
# can be trusted, so those shots are picked from bursts by their pixels.
#   bench/view/notice_shots.sh [build dir]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
# ImageMagick only makes these pictures, so it is installed here, not listed.
if ! [ -x /usr/bin/import ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get install -y -qq --no-install-recommends imagemagick >/dev/null
fi
[ -x "$build/bin/kd" ] || { echo "no $build/bin/kd: build first" >&2; exit 1; }
export KD_TOP=$top KD_BIN=$build/bin
exec xvfb-run -a -s '-screen 0 1024x768x24' bash -c '
  set -euo pipefail
  cd "$KD_BIN"
  tmp=$(mktemp -d)
  pid=""
  trap "[ -n \"\$pid\" ] && kill \$pid 2>/dev/null; rm -rf \$tmp" EXIT
  # run SEED: starts kd, clicks Start, sets T0 (ns) and the window geometry.
  run() {
    ./kd --seed "$1" 2>/dev/null & pid=$!
    id=""
    for _ in $(seq 100); do id=$(xdotool search --onlyvisible --name "^kd\$" 2>/dev/null | head -1 || true); [ -n "$id" ] && break; sleep 0.1; done
    [ -n "$id" ] || { echo "no window" >&2; exit 1; }
    sleep 1.5   # pictures decoded, first frame on show
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove --window "$id" 678 52 click 1
    T0=$(date +%s%N)
  }
  stop() { kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""; crop; }
  at() { local d; d=$(awk -v t0="$T0" -v now="$(date +%s%N)" -v s="$1" "BEGIN { d = s - (now - t0) / 1e9; print (d > 0 ? d : 0) }"); sleep "$d"; }
  # Grabs are kept raw (quick: a burst keeps its pace) and cropped after.
  shots=()
  grab() { /usr/bin/import -window root "miff:$1.miff"; shots+=("$1"); }
  crop() { local f; for f in "${shots[@]}"; do /usr/bin/convert "miff:$f.miff" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$f"; rm "$f.miff"; done; shots=(); }
  # share FILE CROP COLOUR: the part of the crop in that colour.
  share() { /usr/bin/convert "$1" -crop "$2" +repage -fuzz 6% -fill black +opaque "$3" -fill white -opaque "$3" -format "%[fx:mean]" info:; }
  lit() { share "$1" 240x130+16+36 "#80FFFF"; }   # left block of the title
  # Pixels below the title that differ from a reference shot: the spear.
  moved() { /usr/bin/compare -metric AE -fuzz 8% "$1" "$2" -crop 703x470+0+196 null: 2>&1 || true; }

  run 101
  for k in 0 1 2 3 4 5; do
    at "$(awk -v k=$k "BEGIN { print 4.12 + 0.05 * k }")"
    grab "$tmp/title$k.png"
  done
  for k in 0 1 2 3 4 5 6 7; do
    at "$(awk -v k=$k "BEGIN { print 4.25 + 0.1 * k }")"
    grab "$tmp/spear$k.png"
  done
  stop
  most=-1
  for k in 0 1 2 3 4 5 6 7; do
    n=$(moved "$tmp/title0.png" "$tmp/spear$k.png" | cut -d" " -f1); n=${n%%.*}
    if [ "$n" -gt "$most" ]; then most=$n; spear=$k; fi
  done
  cp "$tmp/spear$spear.png" "$KD_TOP/docs/notice-spear.png"
  # Also cropped by the stop above: the title burst.
  echo "notice-spear: shot $spear of the burst, $most pixels changed"
  best=""
  for k in 0 1 2 3 4 5; do
    share=$(lit "$tmp/title$k.png")
    if awk -v s="$share" "BEGIN { exit !(s > 0.05) }"; then best=$k; break; fi
  done
  [ -n "$best" ] || { echo "the title was never lit in the burst" >&2; exit 1; }
  cp "$tmp/title$best.png" "$KD_TOP/docs/title-flash.png"
  echo "title-flash: shot $best of the burst ($(awk -v k=$best "BEGIN { print 4.12 + 0.05 * k }") s)"

  run 110
  at 4.60
  grab "$KD_TOP/docs/notice-characters.png"
  stop

  run 182
  for k in 0 1 2 3 4 5; do
    at "$(awk -v k=$k "BEGIN { print 7.05 + 0.05 * k }")"
    grab "$tmp/lamp$k.png"
  done
  stop
  lamp=""
  for k in 0 1 2 3 4 5; do
    if awk -v s="$(share "$tmp/lamp$k.png" 8x20+312+30 "#FFFF00")" "BEGIN { exit !(s > 0.5) }"; then lamp=$k; break; fi
  done
  [ -n "$lamp" ] || { echo "the lamp disc was never yellow in the burst" >&2; exit 1; }
  cp "$tmp/lamp$lamp.png" "$KD_TOP/docs/premium-lamp.png"
  echo "premium-lamp: shot $lamp of the burst"
'
