#!/usr/bin/env bash
# The real program on a real X server: it maps one window "kd" whose client
# area is 703 x 666, fixed in size and centred, and it exits with status 0
# when the window is closed, before Start or during a game, by the close box
# (WM_DELETE_WINDOW) or by End, also in the middle of a jackpot.
#   x11_window_test.sh KD WM_CLOSE
set -euo pipefail
kd=$(realpath "$1")
wm_close=$(realpath "$2")
# shellcheck source=../support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
kd_under_xvfb 1024x768 "$0" "$kd" "$wm_close"
cd "$(dirname "$kd")"

fail() { echo "FAIL: $*" >&2; exit 1; }

pid=""
err=$(mktemp)
trap 'rm -f "$err"' EXIT
start() {
  "$kd" "$@" 2>"$err" &
  pid=$!
  id=$(kd_window 30 "$pid")
  if [ -z "$id" ]; then
    echo "kd $*:" >&2
    kd_no_window "$pid" "$err"
    fail "no window named kd mapped within 30 s"
  fi
}
# Waits for kd to end; its status must be 0.
ends_with_0() {
  local what=$1
  for _ in $(seq 50); do
    if ! kill -0 "$pid" 2>/dev/null; then
      local rc=0
      wait "$pid" || rc=$?
      [ "$rc" -eq 0 ] || fail "$what: exit status $rc"
      echo "ok: $what ends the program with status 0"
      return 0
    fi
    sleep 0.1
  done
  kill "$pid"
  fail "$what: still running after 5 s"
}
# Clicks a point of the client area, in twips.
click_twips() { x11 xdotool mousemove --window "$id" $(( $1 / 15 )) $(( $2 / 15 )) click 1; }

start
info=$(x11 xwininfo -id "$id")
grep -q 'Width: 703$' <<<"$info" || fail "client width: $(grep Width <<<"$info")"
grep -q 'Height: 666$' <<<"$info" || fail "client height: $(grep Height <<<"$info")"
grep -q 'Map State: IsViewable' <<<"$info" || fail "not viewable"
# No window manager here: the window sits where the program put it, centred.
grep -q 'Absolute upper-left X:  160$' <<<"$info" || fail "not centred: $(grep 'upper-left X' <<<"$info")"
grep -q 'Absolute upper-left Y:  51$' <<<"$info" || fail "not centred: $(grep 'upper-left Y' <<<"$info")"
[ "$(x11 xdotool getwindowname "$id")" = kd ] || fail "caption is not kd"
hints=$(x11 xprop -id "$id" WM_NORMAL_HINTS)
grep -q 'minimum size: 703 by 666' <<<"$hints" || fail "no fixed minimum size: $hints"
grep -q 'maximum size: 703 by 666' <<<"$hints" || fail "no fixed maximum size: $hints"
# All of it: xprop's default length cuts the property before its largest image.
icon=$(x11 xprop -len 100000000 -id "$id" _NET_WM_ICON)
for size in 16 32 48 256; do
  grep -q "Icon ($size x $size)" <<<"$icon" || fail "no $size-pixel image in the window icon"
done
echo "ok: window kd, client 703 x 666, fixed, centred, with its icon"

x11 "$wm_close" "$id"
ends_with_0 "the close box before Start"

# The ways to quit during play, at x8 (what matters is where the game is,
# not how long it took to get there).
# name|seed|wall seconds after Start|how (seed 270's first jackpot runs from
# 13.0 s to 19.6 s after Start: 1.6 s to 2.45 s at x8)
while IFS='|' read -r name seed wait how; do
  start --seed "$seed" --speed 8
  click_twips 10177 787   # Start
  sleep "$wait"
  case $how in
    end) click_twips 10177 1252 </dev/null ;;
    close) x11 "$wm_close" "$id" </dev/null ;;
  esac
  ends_with_0 "$name"
done <<'TABLE'
End during a game|1|0.4|end
the close box during a game|1|0.3|close
End during a jackpot|270|2.0|end
TABLE
