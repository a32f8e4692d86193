#!/usr/bin/env bash
# A private Xvfb server for a test.
#
# Run as a program, it runs a command on a new server and stops the server
# afterwards:
#   xvfb.sh WIDTHxHEIGHT COMMAND [ARGS...]
# Exit status: the command's, or 1 if no server came up.
#
# Sourced, it gives xvfb_start WIDTHxHEIGHT, which starts one, exports DISPLAY
# and sets XVFB_PID (the caller stops it), kd_under_xvfb and kd_window.
#
# Tests start servers side by side. Neither `xvfb-run -a` nor Xvfb's own
# -displayfd is safe then: both can pick a display another server is still
# starting on, and the loser's start-up removes the winner's socket, leaving
# a running server nobody can reach. So the number is chosen under a lock
# that every test's server start takes, and the lock is held until the new
# server answers. (Once, a number given up a moment before and taken again
# at once gave a server that answered and then could not be reached; so the
# numbers go round.)

xvfb_start() {
  local size=$1 n pid lockfd log
  log=$(mktemp)
  exec {lockfd}>>/tmp/kd-xvfb.lock
  flock "$lockfd"
  XVFB_PID=""
  # Each start goes on from the number the last one took, so a display that
  # was just given up is not taken again at once.
  local last k
  last=$(tr -dc 0-9 </tmp/kd-xvfb.last 2>/dev/null)
  [ -n "$last" ] || last=99
  for k in $(seq 1 900); do
    n=$((100 + (last - 100 + k) % 900))
    if [ -e "/tmp/.X$n-lock" ]; then
      pid=$(tr -dc 0-9 <"/tmp/.X$n-lock" 2>/dev/null)
      [ -n "$pid" ] && [ -d "/proc/$pid" ] && continue  # in use (a dead one's lock is stale)
    fi
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >"$log" 2>&1 &
    XVFB_PID=$!
    local i
    for i in $(seq 200); do
      if xdpyinfo -display ":$n" >/dev/null 2>&1; then
        echo "$n" >/tmp/kd-xvfb.last
        sleep 0.05  # see x11 below: the next client must not follow xdpyinfo's disconnect at once
        break 2
      fi
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.05
    done
    kill -KILL "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
  done
  flock -u "$lockfd"
  exec {lockfd}>&-
  if [ -z "$XVFB_PID" ]; then
    echo "xvfb.sh: no X server came up" >&2
    cat "$log" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
  export DISPLAY=":$n"
  unset WAYLAND_DISPLAY
}

# On this kind of machine (a sandboxed kernel) an X server resets a
# connection made within about 10 ms of another client's disconnect: the
# newcomer cannot open the display. Measured with a bare xcb_connect loop
# back to back: 1 in 100 failed on an idle machine, 1 in 5 with both cores
# busy; none 10 ms apart, and none of ten connections made at once. So
# the tests' own X clients go through x11, and nothing disconnects while kd
# opens its window (kd_window holds one connection while it waits).

# x11 COMMAND [ARGS...]: runs an X client; when it could not open the display,
# runs it again (up to 10 times, 50 ms apart). Its status and output are the
# last run's.
x11() {
  local err rc _
  err=$(mktemp)
  for _ in $(seq 10); do
    rc=0
    "$@" 2>"$err" || rc=$?
    grep -qiE "open display|no display" "$err" || break
    sleep 0.05
  done
  cat "$err" >&2
  rm -f "$err"
  return "$rc"
}

# running PID: whether the process runs (an ended child its shell has not
# waited for yet is a zombie, which kill -0 still finds).
running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

# kill_tree PID: ends a process and everything it started.
kill_tree() {
  local c
  for c in $(pgrep -P "$1"); do kill_tree "$c"; done
  kill -TERM "$1" 2>/dev/null
}

# kd_window [SECONDS [PID]]: prints the id of kd's main window once it is on
# show, waiting up to SECONDS (default 10); prints nothing if it never came,
# or if the process PID ended first. One xdotool searches until it finds it
# (every half second) on one connection.
kd_window() {
  local deadline id="" pid=${2:-} out search left
  deadline=$(($(date +%s) + ${1:-10}))
  out=$(mktemp)
  while [ -z "$id" ]; do
    left=$((deadline - $(date +%s)))
    [ "$left" -gt 0 ] || break
    (x11 timeout "$left" xdotool search --sync --onlyvisible --name '^kd$' 2>/dev/null | head -1 >"$out") &
    search=$!
    # The search keeps its connection while kd starts; meanwhile, an early
    # end of kd ends the wait.
    while kill -0 "$search" 2>/dev/null; do
      if [ -n "$pid" ] && ! running "$pid"; then
        kill_tree "$search"
        wait "$search" 2>/dev/null
        rm -f "$out"
        return
      fi
      sleep 0.1
    done
    wait "$search" 2>/dev/null
    id=$(cat "$out")
  done
  rm -f "$out"
  echo "$id"
}

# kd_no_window PID ERRFILE: says, on stderr, what there was instead of kd's
# window (whether kd still runs, what it printed, the screen's windows), so a
# failure far away can be read.
kd_no_window() {
  echo "kd (pid $1): $(running "$1" && echo still running || echo ended); DISPLAY=$DISPLAY; its stderr:" >&2
  cat "$2" >&2
  echo "windows on the display:" >&2
  x11 xwininfo -root -children 2>&1 | sed -n '1,20p' >&2
}

# kd_under_xvfb SIZE ARGS...: a test script's first step, once it has sourced
# this file: unless it already runs on a server of its own, the script runs
# again as `bash ARGS...` on a new one of SIZE, and this call never returns.
kd_under_xvfb() {
  [ -n "${KD_UNDER_XVFB:-}" ] && return 0
  export KD_UNDER_XVFB=1
  local size=$1
  shift
  exec "${BASH_SOURCE[0]}" "$size" bash "$@"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -u
  xvfb_start "$1" || exit 1
  shift
  trap 'kill -TERM "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null' EXIT
  trap 'exit 143' TERM
  trap 'exit 130' INT
  "$@"
fi
