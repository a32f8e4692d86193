#!/usr/bin/env bash
# A seed is a run, whatever the host does: a seeded window frozen now and
# then (SIGSTOP, as a busy machine or a debugger would) plays on and shows
# the very games of `kd --simulate --seed S`, game for game. The window's
# own record of its finished games (KD_STATS=1) is compared with the
# headless CSV rows; the freezes must have held the clock.
#   seeded_freeze_test.sh KD
set -euo pipefail
kd=$(realpath "$1")
# shellcheck source=../support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
kd_under_xvfb 1024x768 "$0" "$kd"
cd "$(dirname "$kd")"
tmp=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
failed=0
fail() { echo "FAIL [$row]: $*" >&2; failed=1; }

click_twips() { x11 xdotool mousemove --window "$id" $(( $1 / 15 )) $(( $2 / 15 )) click 1; }
freeze() { kill -STOP "$pid"; sleep "$1"; kill -CONT "$pid"; }
faster() {  # x1 -> x8 with the window's own key
  x11 xdotool windowfocus --sync "$id"
  for _ in 1 2 3; do x11 xdotool key plus; done
}

# name|seed|speed|steps after the Start click (sleep S, freeze S, faster)
while IFS='|' read -r row seed speed steps; do
  KD_STATS=1 "$kd" --seed "$seed" --speed "$speed" --mute >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  id=$(kd_window 30 "$pid")
  [ -n "$id" ] || { fail "no window"; kd_no_window "$pid" "$tmp/err"; kill "$pid"; continue; }
  click_twips 10177 787  # Start
  for step in $steps; do
    case $step in
      sleep=*) sleep "${step#sleep=}" ;;
      freeze=*) freeze "${step#freeze=}" ;;
      faster) faster ;;
    esac
  done
  kill -TERM "$pid"
  wait "$pid" || fail "exit status $?"
  pid=""
  grep '^kd game: ' "$tmp/out" | sed 's/^kd game: //' >"$tmp/window.csv" || true
  games=$(wc -l <"$tmp/window.csv")
  holds=$(sed -nE 's/^kd stats: .*holds ([0-9]+).*/\1/p' "$tmp/out")
  "$kd" --simulate "$games" --seed "$seed" --csv "$tmp/headless.csv" >/dev/null
  if [ "$games" -lt 2 ]; then
    fail "only $games finished games to compare"
  elif ! diff <(tail -n +2 "$tmp/headless.csv") "$tmp/window.csv" >"$tmp/diff"; then
    fail "the window's games differ from kd --simulate $games --seed $seed:"
    head -5 "$tmp/diff" >&2
  elif [ "${holds:-0}" -lt 1 ]; then
    fail "no freeze held the clock (holds: ${holds:-none}); the test froze nothing"
  else
    echo "ok [$row]: $games games equal the headless run's, the clock held ${holds} times"
  fi
  [ -s "$tmp/err" ] && { fail "stderr:"; cat "$tmp/err" >&2; }
done <<'TABLE'
x8 frozen twice|101|8|sleep=0.55 freeze=0.3 sleep=1.0 freeze=0.3 sleep=3.5
x1 frozen during the spear notice, then x8|101|1|sleep=4.5 freeze=0.3 sleep=0.3 faster sleep=3
TABLE
exit $failed
