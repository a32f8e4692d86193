#!/usr/bin/env bash
# The real program on a real Wayland compositor with no screen (weston's
# headless backend, started and stopped here), through Qt's own Wayland
# platform plugin, not XWayland:
#  - the window maps with its app id (the installed .desktop file's id), as
#    the client's own protocol log shows;
#  - it paints: weston's screenshot differs from the empty desktop over at
#    least the window's area;
#  - the compositor dies: one line on stderr, status 1.
#   wayland_test.sh KD
# Exit 0 pass, 1 fail, 77 skipped (no weston or no Qt Wayland plugin).
set -uo pipefail
kd=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
command -v weston >/dev/null && command -v weston-screenshooter >/dev/null || { echo "SKIPPED: no weston"; exit 77; }
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 || { echo "SKIPPED: no qt6-wayland"; exit 77; }
run=$(mktemp -d)
chmod 700 "$run"
WESTON_PID="" KD_PID=""
cleanup() {
  [ -n "$KD_PID" ] && { kill -KILL "$KD_PID" 2>/dev/null; wait "$KD_PID" 2>/dev/null; }
  [ -n "$WESTON_PID" ] && { kill -KILL "$WESTON_PID" 2>/dev/null; wait "$WESTON_PID" 2>/dev/null; }
  rm -rf "$run"
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
export XDG_RUNTIME_DIR=$run WAYLAND_DISPLAY=kd-test
unset DISPLAY

# --debug lets weston-screenshooter take the screen.
(cd "$run" && exec weston --backend=headless-backend.so --use-pixman --debug --socket=kd-test --idle-time=0 \
  --width=1024 --height=768 --no-config) >"$run/weston.log" 2>&1 &
WESTON_PID=$!
for _ in $(seq 100); do [ -S "$run/kd-test" ] && break; sleep 0.05; done
[ -S "$run/kd-test" ] || { fail "weston did not start"; cat "$run/weston.log"; exit 1; }
shot() {
  rm -f "$run"/wayland-screenshot-*.png
  (cd "$run" && weston-screenshooter) || return 1
  mv "$run"/wayland-screenshot-*.png "$1"
}
sleep 0.5
shot "$run/empty.png" || fail "no screenshot of the empty desktop"

(cd "$(dirname "$kd")" && exec env QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 "$kd" --seed 356) >"$run/kd.out" 2>"$run/kd.err" &
KD_PID=$!
for _ in $(seq 200); do
  grep -q 'xdg_surface@[0-9]*\.ack_configure' "$run/kd.err" 2>/dev/null && grep -q 'wl_surface@[0-9]*\.commit' "$run/kd.err" && break
  sleep 0.05
done
grep -q 'xdg_toplevel@[0-9]*\.set_app_id("example.kdpachinko.kd")' "$run/kd.err" || fail "no app id example.kdpachinko.kd"
grep -q 'xdg_toplevel@[0-9]*\.set_title("kd")' "$run/kd.err" || fail "no title kd"
sleep 1  # the first frames
shot "$run/kd.png" || fail "no screenshot with the window"
changed=$(python3 "$here/png_diff.py" "$run/empty.png" "$run/kd.png")
echo "  pixels changed by the window: $changed (its client area: $((703 * 666)))"
[ "${changed:-0}" -ge $((703 * 666)) ] || fail "the window did not paint its area"
[ -n "${KD_WAYLAND_SHOT:-}" ] && cp "$run/kd.png" "$KD_WAYLAND_SHOT"

# The compositor goes away.
kill -KILL "$WESTON_PID"; wait "$WESTON_PID" 2>/dev/null; WESTON_PID=""
rc=""
for _ in $(seq 50); do
  if ! kill -0 "$KD_PID" 2>/dev/null; then wait "$KD_PID"; rc=$?; KD_PID=""; break; fi
  sleep 0.1
done
[ -n "$rc" ] || fail "still running 5 s after the compositor died"
[ "${rc:-0}" -eq 1 ] || fail "exit status $rc after the compositor died, expected 1"
others=$(grep -v '^\[' "$run/kd.err")
[ "$others" = "kd: the display went away" ] || { fail "stderr besides the protocol log is not the one line:"; echo "$others"; }
[ "$failed" -eq 0 ] && echo PASS
exit "$failed"
