#!/usr/bin/env bash
# Where the real program puts its windows under a real window manager
# (openbox, which frames them) on Xvfb screens of two sizes:
#   large  1024 x 768: the window, frame included, centred;
#   small   640 x 480: the window's top left on screen, Start reachable by a
#                      click, and the data lamp (D) wholly on screen;
#   wide   1280 x 1024 and
#   laptop 1366 x 768: the data lamp (D) and the window both whole on screen,
#                      side by side, neither over the other; and again after
#                      the lamp was closed, the window moved to where the
#                      lamp stood, and the lamp opened again (placed afresh);
#   large  also: the lamp over the window by no more than the two are wider
#                      than the screen (as little as the screen allows);
#   every row: neither window offers the window manager a maximise action.
#   x11_placement_test.sh KD ROW
# Exit 0 pass, 1 fail, 77 skipped (no openbox).
set -uo pipefail
kd=$(realpath "$1")
row=$2
case $row in
  large) screen=1024x768 ;;
  small) screen=640x480 ;;
  wide) screen=1280x1024 ;;
  laptop) screen=1366x768 ;;
  *) echo "unknown row $row"; exit 2 ;;
esac
command -v openbox >/dev/null || { echo "SKIPPED: no openbox"; exit 77; }
# shellcheck source=../support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
kd_under_xvfb "$screen" "$0" "$@"
sw=${screen%x*} sh=${screen#*x}
work=$(mktemp -d)
WM_PID="" KD_PID=""
cleanup() {
  [ -n "$KD_PID" ] && { kill -KILL "$KD_PID" 2>/dev/null; wait "$KD_PID" 2>/dev/null; }
  [ -n "$WM_PID" ] && { kill -KILL "$WM_PID" 2>/dev/null; wait "$WM_PID" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL [$row]: $*"; failed=1; }

# A private, empty openbox configuration: its defaults frame every window.
# openbox cannot open the display if it connects just as one of the polling
# xprops disconnects (see x11 in xvfb.sh): the polls start once it has had
# time to connect, and it is started again if it still could not.
wm_up=""
for attempt in 1 2 3; do
  HOME=$work openbox --sm-disable >"$work/openbox.log" 2>&1 &
  WM_PID=$!
  sleep 0.3
  for _ in $(seq 400); do
    x11 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && { wm_up=1; break; }
    kill -0 "$WM_PID" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$wm_up" ] && break
  wait "$WM_PID" 2>/dev/null
  echo "  openbox attempt $attempt on $DISPLAY failed: $(tr '\n' ' ' <"$work/openbox.log"); xdpyinfo: $(x11 xdpyinfo >/dev/null 2>&1 && echo answers || echo no answer)"
  sleep 0.2
done
if [ -z "$wm_up" ]; then
  fail "openbox did not come up on $DISPLAY"
  exit 1
fi

(cd "$(dirname "$kd")" && exec env KD_STATS=1 "$kd" --seed 356) >"$work/out" 2>"$work/err" &
KD_PID=$!
id=$(kd_window 30 "$KD_PID")
[ -n "$id" ] || { fail "no window"; kd_no_window "$KD_PID" "$work/err"; exit 1; }
echo "  on $DISPLAY: window $id"

# The window's frame on screen: client origin minus the frame extents. The
# program re-centres once the frame is known, so wait for it to settle.
frame() {
  local info ext l r t b x y w h
  info=$(x11 xwininfo -id "$id")
  x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
  w=$(awk '/Width:/ { print $2 }' <<<"$info")
  h=$(awk '/Height:/ { print $2 }' <<<"$info")
  ext=$(x11 xprop -id "$id" _NET_FRAME_EXTENTS | sed -nE 's/.*= //p' | tr -d ,)
  read -r l r t b <<<"${ext:-0 0 0 0}"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}
last="" same=0
for _ in $(seq 50); do
  now=$(frame)
  if [ "$now" = "$last" ]; then same=$((same + 1)); [ $same -ge 3 ] && break; else same=0; fi
  last=$now
  sleep 0.1
done
read -r fx fy fw fh <<<"$last"
echo "  frame at $fx,$fy size ${fw}x$fh on ${sw}x$sh"
[ "$fw" -gt 703 ] && [ "$fh" -gt 666 ] || fail "the window manager put no frame on the window"

# The data lamp's window once D opened it (prints its id, or nothing).
open_lamp() {
  x11 xdotool windowactivate --sync "$id" 2>/dev/null
  x11 xdotool key --window "$id" d
  local lamp=""
  for _ in $(seq 50); do
    lamp=$(x11 xdotool search --onlyvisible --name 'データランプ|Data lamp|DATA' 2>/dev/null | grep -v "^$id$" | head -1 || true)
    [ -n "$lamp" ] && break
    sleep 0.1
  done
  echo "$lamp"
}

# No maximise action for the window manager to offer (the size is fixed).
no_maximise() {
  local actions
  actions=$(x11 xprop -id "$1" _NET_WM_ALLOWED_ACTIONS)
  grep -q MAXIMIZE <<<"$actions" && fail "the $2 may be maximised: $actions"
}
no_maximise "$id" window

# Both frames once they have settled (the window may move over to make
# room): "fx fy fw fh lx ly lw lh".
settled_pair() {
  local main_id=$id last="" same=0 now m l
  for _ in $(seq 50); do
    id=$main_id; m=$(frame); id=$1; l=$(frame); now="$m $l"
    if [ "$now" = "$last" ]; then same=$((same + 1)); [ $same -ge 3 ] && break; else same=0; fi
    last=$now
    sleep 0.1
  done
  id=$main_id
  echo "$last"
}
# Pixels of the window's frame under the lamp's, across.
overlap_across() { local o=$(( $(min $(( $1 + $3 )) $(( $5 + $7 ))) - $(max "$1" "$5") )); echo $(( o > 0 ? o : 0 )); }
min() { echo $(( $1 < $2 ? $1 : $2 )); }
max() { echo $(( $1 > $2 ? $1 : $2 )); }
both_whole_and_apart() {
  read -r fx fy fw fh lx ly lw lh <<<"$1"
  echo "  $2: window frame at $fx,$fy ${fw}x$fh; lamp frame at $lx,$ly ${lw}x$lh"
  for w in "window $fx $fy $fw $fh" "lamp $lx $ly $lw $lh"; do
    read -r name x y ww hh <<<"$w"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + ww)) -le "$sw" ] && [ $((y + hh)) -le "$sh" ] ||
      fail "$2: the $name is not whole on screen: $x,$y ${ww}x$hh"
  done
  if [ $((lx + lw)) -gt "$fx" ] && [ $((fx + fw)) -gt "$lx" ] && [ $((ly + lh)) -gt "$fy" ] && [ $((fy + fh)) -gt "$ly" ]; then
    fail "$2: the lamp lies over the window"
  fi
}

case $row in
  wide|laptop)
    lamp=$(open_lamp)
    [ -n "$lamp" ] || { fail "the data lamp did not open"; exit 1; }
    no_maximise "$lamp" "data lamp"
    pair=$(settled_pair "$lamp")
    both_whole_and_apart "$pair" "first opening"
    # Closed, the window moved over to the screen's right edge, onto the
    # lamp's old place, opened again. (xdotool places the client area: the
    # frame's left edge and caption come on top of that.)
    read -r fx fy fw fh lx ly lw lh <<<"$pair"
    [ $((sw - fw - 5)) -lt $((lx + lw)) ] || fail "the move would not reach the lamp's old place"
    x11 xdotool key --window "$id" d
    for _ in $(seq 50); do
      x11 xdotool search --onlyvisible --name 'データランプ|Data lamp|DATA' 2>/dev/null | grep -qv "^$id$" || break
      sleep 0.1
    done
    x11 xdotool windowmove --sync "$id" $((sw - fw - 5 + 1)) $((fy + fh - 666)) 2>/dev/null
    sleep 0.3
    lamp=$(open_lamp)
    [ -n "$lamp" ] || { fail "the data lamp did not open again"; exit 1; }
    both_whole_and_apart "$(settled_pair "$lamp")" "after a move"
    ;;
  large)
    # Centred as a whole: equal room left and right, above and below (a
    # pixel either way for odd differences).
    dx=$(( (sw - fw) - 2 * fx )) dy=$(( (sh - fh) - 2 * fy ))
    [ "${dx#-}" -le 1 ] || fail "not centred across: left $fx, right $((sw - fx - fw))"
    [ "${dy#-}" -le 1 ] || fail "not centred down: top $fy, bottom $((sh - fy - fh))"
    lamp=$(open_lamp)
    [ -n "$lamp" ] || { fail "the data lamp did not open"; exit 1; }
    read -r fx fy fw fh lx ly lw lh <<<"$(settled_pair "$lamp")"
    over=$(overlap_across "$fx" "$fy" "$fw" "$fh" "$lx" "$ly" "$lw" "$lh") least=$((fw + lw - sw))
    echo "  lamp over the window by $over px across (the screen allows $least)"
    [ "$over" -le "$least" ] || fail "the lamp covers $over px of the window; the screen allows $least"
    [ "$lx" -ge 0 ] && [ $((lx + lw)) -le "$sw" ] || fail "the lamp is not on screen: $lx ${lw}"
    ;;
  small)
    [ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] || fail "the frame's top left is off screen"
    # Start, clicked where it shows, starts a game (Start greys out: the
    # window is repainted there). Wait for it rather than for a time.
    read -r cx cy <<<"$(x11 xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }')"
    sx=$((cx + 10177 / 15)) sy=$((cy + 787 / 15))
    if [ "$sx" -ge "$sw" ] || [ "$sy" -ge "$sh" ]; then
      echo "  Start at $sx,$sy lies past the screen's edge; reached with Tab and Space instead"
      # Real key presses to the active window: keys chained after
      # windowactivate would go to the window as sent events instead.
      x11 xdotool windowactivate --sync "$id" 2>/dev/null
      # The window manager hands over the keyboard a moment after it marks
      # the window active.
      for _ in $(seq 40); do
        [ "$(x11 xdotool getwindowfocus 2>/dev/null)" = "$id" ] && break
        sleep 0.05
      done
      echo "  keyboard focus on $(x11 xdotool getwindowfocus 2>/dev/null) (window $id)"
      x11 xdotool key Tab space
    else
      x11 xdotool mousemove "$sx" "$sy" click 1
    fi
    lamp=$(open_lamp)
    if [ -z "$lamp" ]; then
      fail "the data lamp did not open"
    else
      info=$(x11 xwininfo -id "$lamp")
      lx=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
      ly=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
      lw=$(awk '/Width:/ { print $2 }' <<<"$info")
      echo "  data lamp at $lx,$ly width $lw"
      [ "$lx" -ge 0 ] && [ "$ly" -ge 0 ] && [ $((lx + lw)) -le "$sw" ] || fail "the data lamp is not on screen"
    fi
    # The game Start began has run stages by now (Timer8 starts it 1.5 s
    # after the click).
    sleep 2
    kill -TERM "$KD_PID"; wait "$KD_PID"; KD_PID=""
    stages=$(sed -nE 's/^kd stats: stages ([0-9]+),.*/\1/p' "$work/out")
    echo "  stages run: ${stages:-none}"
    [ "${stages:-0}" -gt 0 ] || fail "Start did not start a game"
    ;;
esac
[ -s "$work/err" ] && { fail "printed on stderr:"; cat "$work/err"; }
[ "$failed" -eq 0 ] && echo "PASS [$row]"
exit "$failed"
