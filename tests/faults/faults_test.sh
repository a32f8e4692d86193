#!/usr/bin/env bash
# The whole program when something around it fails: a real window on a real X
# server (Xvfb), sound through a private PulseAudio server with a null sink
# (tests/sound/pulse_server.sh), run from a temporary folder holding copies
# of the program and the files beside it.
#
#   faults_test.sh CASE BIN_DIR WAV_ENVELOPE
# Exit 0 pass, 1 fail, 77 skipped (no PulseAudio server could be started).
#
# Seed 356: first reach 4.0 s after Start (reach music from 5.0 s), jackpot
# music from 10.5 s to 17.1 s. Cases that record no sound run at x2 or x4 (x2
# still plays the cues): those times halve or quarter on the wall clock.
set -u
case_name=$1
bin=$(cd "$2" && pwd)
envelope=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)

needs_x() { case $case_name in display-gone | display-gone-at-start | no-display) return 1 ;; *) return 0 ;; esac; }
if needs_x && [ -z "${KD_FAULTS_UNDER_XVFB:-}" ]; then
  export KD_FAULTS_UNDER_XVFB=1
  exec "$here/../support/xvfb.sh" 1024x768 bash "$0" "$@"
fi

# shellcheck source=../sound/pulse_server.sh
. "$here/../sound/pulse_server.sh"
# shellcheck source=../support/xvfb.sh
. "$here/../support/xvfb.sh"
pulse_init
work="$PULSE_DIR/kd"
mkdir -p "$work"
XVFB_PID=""
KD_PID=""
cleanup() {
  if [ -n "$KD_PID" ]; then kill -KILL "$KD_PID" 2>/dev/null; wait "$KD_PID" 2>/dev/null; fi
  if [ -n "$XVFB_PID" ]; then kill -KILL "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; fi
  pulse_cleanup
}
trap cleanup EXIT

failed=0
fail() { echo "FAIL [$case_name]: $*"; failed=1; }
finish() {
  pulse_stop
  if [ "$failed" -ne 0 ]; then exit 1; fi
  echo "PASS [$case_name]"
  exit 0
}

start_server() {
  pulse_start && return 0
  echo "SKIPPED [$case_name]: could not start a PulseAudio server; the sound was NOT tested" | tee /dev/stderr
  exit 77
}

# The program and what ships beside it, copied; WITHOUT names files left out.
copy_program() {
  cp "$bin/kd" "$work/"
  local f
  for f in sto.mp3 ri.mp3 kal.mp3 kal2.mp3 sai.mp3 "お読みくださいk.txt"; do
    [[ " ${WITHOUT:-} " == *" $f "* ]] || cp "$bin/$f" "$work/"
  done
  # The homepage Command1 opens, where the program looks for it beside itself.
  if [ -d "$bin/../share/kd/homepage" ]; then
    mkdir -p "$work/../share/kd"
    cp -r "$bin/../share/kd/homepage" "$work/../share/kd/"
  fi
}

# no_browser_path: a folder for PATH holding every command of this machine
# except the web browsers xdg-open falls back on. A browser installed here
# (the browser test's Chromium) would otherwise be started by the "no
# handler" cases, and its start-up takes the CPU the timing checks measure.
no_browser_path() {
  local d="$PULSE_DIR/nobrowser"
  if [ ! -d "$d" ]; then
    mkdir -p "$d"
    find /usr/sbin /usr/bin -maxdepth 1 \( -type f -o -type l \) \
      ! -name '*browser*' ! -name 'chromium*' ! -name '*chrome*' ! -name 'firefox*' ! -name iceweasel \
      ! -name seamonkey ! -name mozilla ! -name epiphany ! -name konqueror ! -name 'links*' ! -name elinks \
      ! -name lynx ! -name w3m -exec ln -sf -t "$d" {} +
  fi
  echo "$d"
}

# start_kd [env arguments...]: starts kd --seed 356 (plus $KD_ARGS) in the
# copy, then press_start.
start_kd() {
  # As from a terminal: a script's background job would have SIGINT ignored,
  # which kd then leaves ignored.
  # shellcheck disable=SC2086
  (cd "$work" && exec env --default-signal=INT "$@" KD_STATS=1 ./kd --seed 356 ${KD_ARGS:-}) >"$PULSE_DIR/kd.out" 2>"$PULSE_DIR/kd.err" &
  KD_PID=$!
  press_start
}
# press_start: waits for the window and clicks Start; T0 is the shell's clock
# at the click.
press_start() {
  win=$(kd_window 30 "$KD_PID")
  [ -n "$win" ] || { fail "no window"; kd_no_window "$KD_PID" "$PULSE_DIR/kd.err"; exit 1; }
  click_twips 10177 787
  T0=$(date +%s%N)
}
click_twips() { x11 xdotool mousemove --window "$win" $(($1 / 15)) $(($2 / 15)) click 1; }
# until_s SECONDS: sleeps until that long (wall clock) after the Start click.
until_s() {
  local left
  left=$(awk -v t0="$T0" -v now="$(date +%s%N)" -v s="$1" 'BEGIN { d = s - (now - t0) / 1e9; print (d > 0 ? d : 0) }')
  sleep "$left"
}
alive() { kill -0 "$KD_PID" 2>/dev/null || fail "kd ended: $2 (at $1)"; }

# wait_end: waits up to 5 s for kd to end; END_RC is its exit status, or
# empty if it is still running. (Not in a subshell: only this shell can wait.)
wait_end() {
  END_RC=""
  for _ in $(seq 50); do
    if ! kill -0 "$KD_PID" 2>/dev/null; then
      wait "$KD_PID"
      END_RC=$?
      return
    fi
    sleep 0.1
  done
}

# kill_display: the X server killed hard, then wait_end.
kill_display() {
  kill -KILL "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
  wait_end
}

# ends_with SIGNAL STATUS: sends the signal, waits up to 5 s for the end.
ends_with() {
  kill -"$1" "$KD_PID"
  wait_end
  local rc=$END_RC
  [ -n "$rc" ] || { fail "still running 5 s after SIG$1"; return; }
  KD_PID=""
  [ "$rc" -eq "$2" ] || fail "exit status $rc after SIG$1, expected $2"
}

# The machine went on: the stages run by the end are (nearly) those the
# headless run of the same seed runs in the same time. A window thread that
# stalled would have skipped ticks. went_on SECONDS [on-time]: with on-time,
# also no wake-up later than KD_FAULTS_LATE_MS (50 ms; the sanitizer build,
# two to three times slower per frame, allows 250 ms, the lateness at which
# the clock would hold: a handler or a sound call blocking the window still
# shows there).
went_on() {
  local seconds=$1 stall=0 stats stages expected
  stats=$(grep '^kd stats:' "$PULSE_DIR/kd.out")
  [ -n "$stats" ] || { fail "no stats line on stdout"; return; }
  echo "  $stats"
  stages=$(sed -E 's/.*stages ([0-9]+),.*/\1/' <<<"$stats")
  "$bin/kd" --simulate 10 --seed 356 --trace "$PULSE_DIR/trace.txt" >/dev/null
  expected=$(awk -v t="$seconds" -v s="$stall" '$1 <= (t - s) * 1000 { n++ } END { print n }' "$PULSE_DIR/trace.txt")
  echo "  stages run: $stages; headless by ${seconds} s: $expected"
  [ "$stages" -ge $((expected * 9 / 10)) ] || fail "only $stages stages run, expected about $expected"
  if [ "${2:-}" = on-time ]; then
    local limit=${KD_FAULTS_LATE_MS:-50} late
    late=$(sed -E 's/.*late max ([0-9.]+) ms.*/\1/' <<<"$stats")
    awk -v l="$late" -v m="$limit" 'BEGIN { exit !(l <= m) }' || fail "a wake-up ${late} ms late (limit $limit ms)"
  fi
}

quiet() {
  if [ -s "$PULSE_DIR/kd.err" ]; then
    fail "printed on stderr:"
    cat "$PULSE_DIR/kd.err"
  fi
}

# within NAME VALUE LOW HIGH
within() {
  if [ "$2" -lt "$3" ] || [ "$2" -gt "$4" ]; then fail "$1 = $2, expected $3..$4"; fi
}

# heard WAV: sets onset_ms (-1: silence), end_ms, loud_ms and bursts.
heard() {
  local line
  line=$("$envelope" "$1") || { fail "cannot read recording $1"; onset_ms=-1; return; }
  echo "  $(basename "$1"): $line"
  eval "$line"
}

case $case_name in
  sound-killed-mid-cue | sound-killed-idle)
    # The sound server dies while the reach music plays (or between cues): the
    # window goes on, silent, and is heard again once a server is back.
    copy_program
    start_server
    start_kd
    if [ "$case_name" = sound-killed-mid-cue ]; then
      kill_at=5.6 back_at=7.0
      until_s 4.9
      record_start "$PULSE_DIR/before.wav"
      until_s "$kill_at"
      record_stop
      heard "$PULSE_DIR/before.wav"
      [ "$onset_ms" -ge 0 ] || fail "the reach music was not playing when the server was killed"
    else
      kill_at=0.6 back_at=2.0  # spinning, before the first reel stops
      until_s "$kill_at"
    fi
    pulse_kill
    until_s "$back_at"
    alive "$back_at s" "while the server was down"
    start_server
    record_start "$PULSE_DIR/after.wav"
    until_s $(awk -v b="$back_at" 'BEGIN { print b + 3.5 }')
    record_stop
    heard "$PULSE_DIR/after.wav"
    [ "$onset_ms" -ge 0 ] || fail "no sound after the server came back"
    until_s 12
    alive 12 "after the server came back"
    ends_with TERM 0
    went_on 11.5
    quiet
    ;;

  sound-killed-mid-jackpot)
    # The server dies 1.5 s into the jackpot music and is back 1 s later: the
    # music is taken up where it would be and plays on to the jackpot's end
    # (17.1 s), not silent until the next cue.
    copy_program
    start_server
    start_kd
    until_s 11.2
    record_start "$PULSE_DIR/before.wav"
    until_s 12.0
    record_stop
    heard "$PULSE_DIR/before.wav"
    [ "$onset_ms" -ge 0 ] || fail "the jackpot music was not playing when the server was killed"
    pulse_kill
    until_s 13.0
    alive 13.0 "while the server was down"
    start_server
    record_start "$PULSE_DIR/after.wav"
    rec_at=$(awk -v t0="$T0" -v now="$(date +%s%N)" 'BEGIN { printf "%d", (now - t0) / 1e6 }')
    until_s 17.8
    record_stop
    heard "$PULSE_DIR/after.wav"
    echo "  recording from ${rec_at} ms after Start"
    [ "$onset_ms" -ge 0 ] || fail "no sound after the server came back"
    if [ "$onset_ms" -ge 0 ]; then
      within "music back at (ms after Start)" $((rec_at + onset_ms)) 13000 14600
      within "music until (ms after Start)" $((rec_at + end_ms)) 16700 17600
      within "music heard after the return (ms)" "$loud_ms" 2200 4600
    fi
    alive 17.8 "after the server came back"
    ends_with TERM 0
    quiet
    ;;

  sound-via-runtime-link | sound-via-client-conf | sound-via-pulse-server)
    # The sound server is announced only one way; the program finds it as
    # every client of it does, and the first reel stops are heard. (No
    # XDG_RUNTIME_DIR is also what makes Qt warn: that stays off stderr.)
    copy_program
    start_server
    case $case_name in
      sound-via-runtime-link)
        # A session without logind: ~/.config/pulse/<machine-id>-runtime
        # (HOME is the test's own, so ~/.config is too).
        mkdir -p "$HOME/.config/pulse"
        ln -s "$PULSE_DIR/run" "$HOME/.config/pulse/$(cat /etc/machine-id)-runtime"
        env_args=(-u XDG_RUNTIME_DIR -u PULSE_SERVER -u PULSE_RUNTIME_PATH -u PULSE_STATE_PATH -u XDG_CONFIG_HOME) ;;
      sound-via-client-conf)
        mkdir -p "$PULSE_DIR/other-run" && chmod 700 "$PULSE_DIR/other-run"
        printf 'autospawn = no\ndefault-server = unix:%s\n' "$PULSE_DIR/run/native" >"$PULSE_DIR/client-default.conf"
        env_args=(-u PULSE_SERVER -u PULSE_RUNTIME_PATH XDG_RUNTIME_DIR="$PULSE_DIR/other-run"
          PULSE_CLIENTCONFIG="$PULSE_DIR/client-default.conf") ;;
      sound-via-pulse-server)
        env_args=(-u XDG_RUNTIME_DIR -u PULSE_RUNTIME_PATH) ;;
    esac
    # At x2 the left reel stops (a cue) 1.6 s after Start.
    KD_ARGS="--speed 2" start_kd "${env_args[@]}"
    until_s 0.8
    record_start "$PULSE_DIR/rec.wav"
    until_s 2.6
    record_stop
    heard "$PULSE_DIR/rec.wav"
    [ "$onset_ms" -ge 0 ] || fail "the first game's cues were not heard"
    ends_with TERM 0
    quiet
    ;;

  sound-installed-elsewhere)
    # Installed as the package lays it out (program in lib/kd, sounds in
    # share/kd) and started from the home folder: the sounds are found in
    # the program's data folder.
    mkdir -p "$work/usr/lib/kd" "$work/usr/share/kd" "$HOME"
    cp "$bin/kd" "$work/usr/lib/kd/"
    for f in sto.mp3 ri.mp3 kal.mp3 kal2.mp3 sai.mp3; do cp "$bin/$f" "$work/usr/share/kd/"; done
    start_server
    (cd "$HOME" && exec env KD_STATS=1 "$work/usr/lib/kd/kd" --seed 356 --speed 2) >"$PULSE_DIR/kd.out" 2>"$PULSE_DIR/kd.err" &
    KD_PID=$!
    press_start
    until_s 0.8
    record_start "$PULSE_DIR/rec.wav"
    until_s 2.6
    record_stop
    heard "$PULSE_DIR/rec.wav"
    [ "$onset_ms" -ge 0 ] || fail "no cue heard from the installed program started in \$HOME"
    ends_with TERM 0
    quiet
    ;;

  odd-sound-files)
    # A bit-flipped stop cue, a FIFO for the reach music and 60 MB for the
    # jackpot music: the window comes at once, the reach cue still plays and
    # nothing reaches stderr (the decoder's complaints included).
    WITHOUT="sto.mp3 kal.mp3 kal2.mp3" copy_program
    python3 - "$bin/sto.mp3" "$work/sto.mp3" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
for i in range(200, len(data), 37):
    data[i] ^= 0x10
open(sys.argv[2], 'wb').write(data)
PY
    mkfifo "$work/kal.mp3"
    head -c 60000000 /dev/urandom >"$work/kal2.mp3"
    start_server
    launched=$(date +%s%N)
    KD_ARGS="--speed 2" start_kd
    shown_ms=$(( (T0 - launched) / 1000000 ))
    echo "  window shown and Start clicked ${shown_ms} ms after launch"
    until_s 1.7
    record_start "$PULSE_DIR/rec.wav"
    until_s 2.8
    record_stop
    heard "$PULSE_DIR/rec.wav"
    # At x2 the reach cue plays 2.0 s after Start.
    [ "$onset_ms" -ge 0 ] || fail "the reach cue was not heard"
    alive 2.8 "with odd sound files"
    ends_with TERM 0
    quiet
    ;;

  corrupt-stop-cue)
    # Random bytes for "sto.mp3": that cue is silent, the others play.
    WITHOUT="sto.mp3" copy_program
    head -c 30000 /dev/urandom >"$work/sto.mp3"
    start_server
    start_kd
    until_s 2.6
    record_start "$PULSE_DIR/rec.wav"
    until_s 6.0
    record_stop
    heard "$PULSE_DIR/rec.wav"
    # The left reel stops at 3.2 s (the broken cue), the reach forms at 4.0 s.
    [ "$onset_ms" -ge 0 ] || fail "the other cues were not heard"
    [ "$onset_ms" -lt 0 ] || [ "$onset_ms" -ge 1100 ] || fail "sound at ${onset_ms} ms: the broken stop cue played?"
    until_s 8
    alive 8 "with a broken sound file"
    ends_with TERM 0
    went_on 7.5
    quiet
    ;;

  no-sound-files)
    # x2: from the first stop cue (3.2 s) into the jackpot (11.5 s).
    WITHOUT="sto.mp3 ri.mp3 kal.mp3 kal2.mp3 sai.mp3" copy_program
    start_server
    KD_ARGS="--speed 2" start_kd
    until_s 1.3
    record_start "$PULSE_DIR/rec.wav"
    until_s 5.75
    record_stop
    heard "$PULSE_DIR/rec.wav"
    [ "$onset_ms" -lt 0 ] || fail "sound with no sound files"
    alive 5.75 "with no sound files"
    ends_with TERM 0
    went_on 11 on-time
    quiet
    ;;

  no-xdg-open | no-handler | readme-missing | slow-handler | windir-elsewhere)
    # The homepage and read-me clicks do nothing visible and the program goes on.
    case $case_name in
      no-xdg-open)
        copy_program
        mkdir -p "$PULSE_DIR/emptybin"
        env_args=(PATH="$PULSE_DIR/emptybin") ;;
      no-handler)
        copy_program
        mkdir -p "$PULSE_DIR/nodata"
        env_args=(XDG_DATA_DIRS="$PULSE_DIR/nodata" XDG_DATA_HOME="$PULSE_DIR/nodata" XDG_CONFIG_DIRS="$PULSE_DIR/nodata"
          XDG_CONFIG_HOME="$PULSE_DIR/nodata" BROWSER= XDG_CURRENT_DESKTOP= DE= PATH="$(no_browser_path)") ;;
      readme-missing)
        # The homepage click has no browser to go to either: only the
        # missing read-me is tried here.
        WITHOUT="お読みくださいk.txt" copy_program
        env_args=(PATH="$(no_browser_path)") ;;
      slow-handler | windir-elsewhere)
        # A handler that takes 3 s, found by xdg-open's generic path (which
        # waits for it); with windir-elsewhere, windir names a Windows
        # folder that does not exist here, and the read-me must still open.
        copy_program
        desk=$PULSE_DIR/desk
        mkdir -p "$desk/applications" "$desk/config" "$desk/sys"
        printf '#!/bin/sh\necho "$1" >>"%s/opened"\nsleep 3\n' "$desk" >"$desk/handler"
        chmod +x "$desk/handler"
        printf '[Desktop Entry]\nType=Application\nName=slow\nNoDisplay=true\nExec=%s %%f\nMimeType=text/plain;text/html;x-scheme-handler/https;\n' \
          "$desk/handler" >"$desk/applications/slow.desktop"
        printf '[Default Applications]\ntext/plain=slow.desktop\ntext/html=slow.desktop\nx-scheme-handler/https=slow.desktop\n' \
          >"$desk/config/mimeapps.list"
        env_args=(XDG_DATA_HOME="$desk" XDG_CONFIG_HOME="$desk/config" XDG_DATA_DIRS="$desk/sys"
          XDG_CONFIG_DIRS="$desk/sys" BROWSER= XDG_CURRENT_DESKTOP= DE=generic)
        [ "$case_name" = windir-elsewhere ] && env_args+=('windir=C:\Windows') ;;
    esac
    # x4: the clicks 2.0 s and 3.5 s into the first game; 2 s (wall) for
    # any window the hand-off might open.
    KD_ARGS="--speed 4" start_kd "${env_args[@]}"
    before=$(x11 xdotool search --onlyvisible --name '.' 2>/dev/null | wc -l)
    until_s 0.5
    click_twips 10177 1717   # ホームページ
    until_s 0.875
    click_twips 300 2227     # お読みください
    until_s 2.875
    alive 2.875 "after the clicks"
    after=$(x11 xdotool search --onlyvisible --name '.' 2>/dev/null | wc -l)
    [ "$after" -eq "$before" ] || fail "windows on show went from $before to $after"
    case $case_name in
      slow-handler)
        [ "$(wc -l <"$desk/opened" 2>/dev/null)" = 2 ] || fail "the handler did not get both documents" ;;
      windir-elsewhere)
        grep -q 'お読みくださいk.txt$' "$desk/opened" 2>/dev/null || fail "the read-me was not opened" ;;
    esac
    ends_with TERM 0
    # The clicks hand over and return at once: no stage is late for them.
    went_on 11 on-time
    quiet
    ;;

  sighup-ignored)
    # Started as nohup starts it: SIGHUP was ignored, and stays ignored; the
    # window plays on until SIGTERM closes it as End does.
    copy_program
    start_server
    KD_ARGS="--speed 2" start_kd --ignore-signal=HUP
    until_s 6
    alive 6 "before the signal"
    kill -HUP "$KD_PID"
    until_s 9
    alive 9 "after a SIGHUP that was ignored when it started"
    ends_with TERM 0
    went_on 8.5
    quiet
    ;;

  sigterm-jackpot | sigint-jackpot | sighup-jackpot)
    # The signal comes during the jackpot music (12 s in, at x2).
    copy_program
    start_server
    KD_ARGS="--speed 2" start_kd
    until_s 6
    pactl list sink-inputs 2>/dev/null | grep -q "application.process.id = \"$KD_PID\"" ||
      fail "kd has no stream on the sink when the signal comes"
    alive 6 "before the signal"
    sig=${case_name%%-*}
    ends_with "${sig#sig}" 0
    went_on 11.5
    quiet
    ;;

  display-gone)
    # The X server is killed during the jackpot: one line, status 1, no core.
    copy_program
    start_server
    xvfb_start 1024x768 || exit 1
    ulimit -c unlimited
    KD_ARGS="--speed 2" start_kd
    until_s 6
    alive 6 "before the display went (12 s in, at x2)"
    kill_display
    rc=$END_RC
    if [ -z "$rc" ]; then
      fail "still running 5 s after the display went away"
    else
      KD_PID=""
      [ "$rc" -eq 1 ] || fail "exit status $rc, expected 1 (134: aborted, 139: crashed)"
    fi
    [ "$(cat "$PULSE_DIR/kd.err")" = "kd: the display went away" ] || { fail "stderr is not the one line:"; cat "$PULSE_DIR/kd.err"; }
    ls "$work"/core* >/dev/null 2>&1 && fail "core dump left in $work"
    ;;

  display-gone-at-start)
    # The X server is killed in the first 250 ms of start-up, at seeded
    # moments (most of them 10-60 ms in, where the toolkit and Xlib are still
    # talking to it): every start ends with kd's one line and status 1, and
    # nothing of Xlib's or the toolkit's own reaches stderr.
    copy_program
    ulimit -c unlimited
    bad=0
    for i in $(seq 40); do
      delay=$(awk -v i="$i" 'BEGIN { srand(i); r = rand(); printf "%.3f", i <= 30 ? 0.010 + r * 0.050 : r * 0.250 }')
      xvfb_start 1024x768 || exit 1
      (cd "$work" && exec env SDL_AUDIODRIVER=dummy ./kd --seed 356) >"$PULSE_DIR/kd.out" 2>"$PULSE_DIR/kd.err" &
      KD_PID=$!
      sleep "$delay"
      kill_display
      rc=$END_RC
      if [ -z "$rc" ]; then
        fail "start $i (display killed ${delay} s in): still running 5 s later"
        kill -KILL "$KD_PID" 2>/dev/null
        wait "$KD_PID" 2>/dev/null
        KD_PID=""
        continue
      fi
      KD_PID=""
      if [ "$rc" -ne 1 ] || [ "$(wc -l <"$PULSE_DIR/kd.err")" -ne 1 ] || ! grep -q '^kd: ' "$PULSE_DIR/kd.err"; then
        bad=$((bad + 1))
        fail "start $i (display killed ${delay} s in): status $rc, stderr:"
        head -5 "$PULSE_DIR/kd.err"
      fi
    done
    echo "  starts that were not one line and status 1: $bad of 40"
    ls "$work"/core* >/dev/null 2>&1 && fail "core dump left in $work"
    ;;

  no-display)
    copy_program
    for display in none ":9999"; do
      [ -e /tmp/.X11-unix/X9999 ] && { echo "display :9999 exists here"; exit 77; }
      if [ "$display" = none ]; then
        (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ./kd) >"$PULSE_DIR/kd.out" 2>"$PULSE_DIR/kd.err"
      else
        (cd "$work" && exec env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" ./kd) >"$PULSE_DIR/kd.out" 2>"$PULSE_DIR/kd.err"
      fi
      rc=$?
      echo "  display $display: status $rc: $(cat "$PULSE_DIR/kd.err")"
      [ "$rc" -eq 1 ] || fail "display $display: exit status $rc, expected 1"
      [ "$(wc -l <"$PULSE_DIR/kd.err")" -eq 1 ] || { fail "display $display: not one line on stderr"; cat "$PULSE_DIR/kd.err"; }
      grep -q '^kd: ' "$PULSE_DIR/kd.err" || fail "display $display: the line does not start with kd:"
    done
    ;;

  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
finish
