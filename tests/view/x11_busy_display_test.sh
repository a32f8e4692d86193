#!/usr/bin/env bash
# kd starts on a display where another client keeps connecting and
# disconnecting: an X server here resets a connection made just after another
# client left, and kd tries again rather than giving up. 50 starts, each
# ended by SIGTERM once its window is on show: every one must show its window
# and end with status 0 and nothing on stderr. (With
# KD_DISPLAY_RETRY_UNTIL_NS=0 in the environment kd does not try again: a few
# starts in 50 then fail, which shows that the busy neighbour does its part.)
#   x11_busy_display_test.sh KD [STARTS]
set -uo pipefail
kd=$(realpath "$1")
starts=${2:-50}
# shellcheck source=../support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
kd_under_xvfb 1024x768 "$0" "$@"
cd "$(dirname "$kd")" || exit 1

work=$(mktemp -d)
LOOP_PID="" KD_PID=""
cleanup() {
  [ -n "$KD_PID" ] && { kill -KILL "$KD_PID" 2>/dev/null; wait "$KD_PID" 2>/dev/null; }
  [ -n "$LOOP_PID" ] && { kill -TERM "$LOOP_PID" 2>/dev/null; wait "$LOOP_PID" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT

# The busy neighbour: a client that connects, asks one thing and leaves,
# over and over.
( while :; do xprop -root -len 0 _NET_SUPPORTED >/dev/null 2>&1; done ) &
LOOP_PID=$!

failed=0 shown=0
for n in $(seq "$starts"); do
  "$kd" --mute 2>"$work/err" &
  KD_PID=$!
  id=$(kd_window 20)
  kill -TERM "$KD_PID" 2>/dev/null
  rc=0
  wait "$KD_PID" || rc=$?
  KD_PID=""
  if [ -z "$id" ] || [ "$rc" -ne 0 ] || [ -s "$work/err" ]; then
    echo "FAIL start $n: window ${id:-never shown}, status $rc, stderr: $(tr '\n' ' ' <"$work/err")"
    failed=1
  else
    shown=$((shown + 1))
  fi
done
echo "$shown of $starts starts showed the window and ended with status 0"
exit "$failed"
