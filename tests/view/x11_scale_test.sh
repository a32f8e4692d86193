#!/usr/bin/env bash
# The real window at other scales, on Xvfb:
#   ink  at device pixel ratios 1.5 and 2 (QT_SCALE_FACTOR) the Start, End
#        and ホームページ captions carry the ink they carry at ratio 1, within
#        5 % (bold stays bold);
#   fit  on a 640 x 500 screen, "Fit the screen" (Z) draws the window at 0.75,
#        all of it in proportion: its pixels are those of the full-size
#        window resampled (mean difference and share of pixels far apart
#        both small), and Z again gives the full-size window back;
#   factor QT_SCALE_FACTOR=0.75 gives the same window, scaled whole (Qt
#        itself would paint its top left unscaled).
#   x11_scale_test.sh KD SHOT_CHECK ROW
set -uo pipefail
kd=$(realpath "$1")
shot=$(realpath "$2")
row=$3
# shellcheck source=../support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
kd_under_xvfb 1600x1400 "$0" "$@"
work=$(mktemp -d)
# A home of its own: the fit choice is remembered in kd's settings.
export HOME=$work XDG_CONFIG_HOME=$work/config
KD_PID="" OWN_XVFB=""
cleanup() {
  [ -n "$KD_PID" ] && { kill -KILL "$KD_PID" 2>/dev/null; wait "$KD_PID" 2>/dev/null; }
  [ -n "$OWN_XVFB" ] && { kill -TERM "$OWN_XVFB" 2>/dev/null; wait "$OWN_XVFB" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL [$row]: $*"; failed=1; }
cd "$(dirname "$kd")"

start() {
  env "$@" "$kd" --seed 5 2>"$work/err" &
  KD_PID=$!
  id=$(kd_window 30 "$KD_PID")
  [ -n "$id" ] || { kd_no_window "$KD_PID" "$work/err"; fail "no window"; exit 1; }
}
stop() { kill -TERM "$KD_PID"; wait "$KD_PID"; KD_PID=""; }
# The window's pixels once two grabs in a row agree (it has painted).
grab() {
  local out=$1 i
  "$shot" grab "$id" "$work/a.png"
  for i in $(seq 40); do
    sleep 0.1
    "$shot" grab "$id" "$out" || continue
    cmp -s "$out" "$work/a.png" && return 0
    cp "$out" "$work/a.png"
  done
  fail "the window did not settle"
}
size() { x11 xwininfo -id "$id" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }

case $row in
  ink)
    for k in 1 1.5 2; do
      start QT_SCALE_FACTOR=$k
      grab "$work/ink-$k.png"
      "$shot" ink "$work/ink-$k.png" "$k" >"$work/ink-$k.txt"
      stop
    done
    for k in 1.5 2; do
      while read -r name one && read -r _ other <&3; do
        ratio=$(awk -v a="$other" -v b="$one" 'BEGIN { printf "%.3f", a / b }')
        echo "  $name at ratio $k: ink $other against $one at ratio 1 ($ratio)"
        awk -v r="$ratio" 'BEGIN { exit !(r >= 0.95 && r <= 1.05) }' || fail "$name at ratio $k carries $ratio of its ink"
      done <"$work/ink-1.txt" 3<"$work/ink-$k.txt"
    done
    ;;
  fit)
    start
    grab "$work/full.png"
    stop
    # A screen of its own, too small for the window: 500 / 666 leaves 0.75.
    xvfb_start 640x500 || exit 1
    OWN_XVFB=$XVFB_PID
    start
    [ "$(size)" = 703x666 ] || fail "the window did not open at its own size: $(size)"
    x11 xdotool key --window "$id" z
    for _ in $(seq 50); do [ "$(size)" = 527x500 ] && break; sleep 0.1; done
    [ "$(size)" = 527x500 ] || fail "Z did not fit the window to the screen: $(size)"
    grab "$work/fit.png"
    read -r mean far <<<"$("$shot" compare "$work/full.png" "$work/fit.png")"
    echo "  at 0.75 against the full window resampled: mean difference $mean, $far of the pixels far apart"
    awk -v m="$mean" -v f="$far" 'BEGIN { exit !(m <= 10 && f <= 0.06) }' || fail "the fitted window is not the window in proportion"
    # Start, clicked where the fitted window shows it, starts a game: its
    # caption greys out (less than half its ink; hovering alone keeps it).
    ink_start() { "$shot" ink "$1" 0.75 | awk '$1 == "Start" { print $2 }'; }
    before=$(ink_start "$work/fit.png")
    x11 xdotool mousemove --window "$id" $((10177 * 3 / 60)) $((787 * 3 / 60)) click 1
    started=""
    for _ in $(seq 50); do
      "$shot" grab "$id" "$work/after.png"
      after=$(ink_start "$work/after.png")
      awk -v a="$after" -v b="$before" 'BEGIN { exit !(a < b / 2) }' && { started=1; break; }
      sleep 0.1
    done
    echo "  Start's caption ink $before before the click, ${after:-?} after"
    [ -n "$started" ] || fail "a click on the fitted Start did not start a game"
    x11 xdotool key --window "$id" z
    for _ in $(seq 50); do [ "$(size)" = 703x666 ] && break; sleep 0.1; done
    [ "$(size)" = 703x666 ] || fail "Z again did not give the full size back: $(size)"
    stop
    ;;
  factor)
    start
    grab "$work/full.png"
    stop
    start QT_SCALE_FACTOR=0.75
    [ "$(size)" = 527x500 ] || fail "the window at QT_SCALE_FACTOR=0.75 is $(size)"
    grab "$work/small.png"
    read -r mean far <<<"$("$shot" compare "$work/full.png" "$work/small.png")"
    echo "  at QT_SCALE_FACTOR=0.75 against the full window resampled: mean difference $mean, $far of the pixels far apart"
    awk -v m="$mean" -v f="$far" 'BEGIN { exit !(m <= 10 && f <= 0.06) }' || fail "the window is not the window in proportion"
    stop
    ;;
  *) echo "unknown row $row"; exit 2 ;;
esac
[ -s "$work/err" ] && { fail "printed on stderr:"; cat "$work/err"; }
[ "$failed" -eq 0 ] && echo "PASS [$row]"
exit "$failed"
