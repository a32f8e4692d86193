#!/usr/bin/env bash
# Runs a command on a private Xvfb server and stops the server afterwards.
#   xvfb.sh WIDTHxHEIGHT COMMAND [ARGS...]
# The server picks its own free display number (-displayfd), so tests running
# side by side never share or race for one, as `xvfb-run -a` can. The command
# starts only once a client can connect. Exit status: the command's, or 1 if
# no server came up.
set -u
size=$1
shift
fifo_dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$fifo_dir/display" 2>"$fifo_dir/log" &
xvfb_pid=$!
stop() {
  kill -TERM "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  rm -rf "$fifo_dir"
}
trap stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

up=""
for _ in $(seq 200); do
  if [ -s "$fifo_dir/display" ]; then
    export DISPLAY=":$(head -1 "$fifo_dir/display")"
    if xdpyinfo >/dev/null 2>&1; then up=1; break; fi
  fi
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$up" ]; then
  echo "xvfb.sh: no X server came up" >&2
  cat "$fifo_dir/log" >&2
  exit 1
fi
unset WAYLAND_DISPLAY
"$@"
