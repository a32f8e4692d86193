#!/usr/bin/env bash
# One sound test case against a private PulseAudio server with a null sink:
# the real cues play through SDL into the sink, the sink's monitor is recorded
# and measured in 10 ms windows (wav_envelope).
#
#   sound_test.sh CASE BIN_DIR
# BIN_DIR holds the driver, the analyser and the five sound files.
# Exit 0 pass, 1 fail, 77 skipped (no PulseAudio server could be started).
set -u
case_name=$1
bin=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=pulse_server.sh
. "$here/pulse_server.sh"

driver="$bin/sound_cue_driver"
envelope="$bin/sound_wav_envelope"
failed=0

pulse_init
trap pulse_cleanup EXIT

fail() { echo "FAIL [$case_name]: $*"; failed=1; }

skip_loudly() {
  local msg="SKIPPED [$case_name]: could not start a PulseAudio server ($1); the sound was NOT tested"
  printf '\n%s\n%s\n%s\n\n' "########################################################################" "$msg" \
    "########################################################################" | tee /dev/stderr
  [ -f "$PULSE_DIR/pulse.out" ] && tail -5 "$PULSE_DIR/pulse.out"
  exit 77
}

start_server() { pulse_start || skip_loudly "pulseaudio did not answer"; }

# run_driver STEPS... : runs the driver in BIN_DIR (where the sound files are),
# fails on a crash, a hang or any output.
run_driver_in() {
  local dir=$1; shift
  local rc
  (cd "$dir" && timeout 20 "$driver" "$@") >"$PULSE_DIR/driver.out" 2>"$PULSE_DIR/driver.err"
  rc=$?
  [ "$rc" -eq 0 ] || fail "driver exited with $rc (124: hung; >128: killed by a signal)"
  if [ -s "$PULSE_DIR/driver.out" ] || [ -s "$PULSE_DIR/driver.err" ]; then
    fail "the cues printed something:"
    cat "$PULSE_DIR/driver.out" "$PULSE_DIR/driver.err"
  fi
}
run_driver() { run_driver_in "$bin" "$@"; }

# measure WAV: sets rms_db onset_ms end_ms loud_ms length_ms and span_ms
measure() {
  local line
  line=$("$envelope" "$1") || { fail "cannot read recording $1"; return 1; }
  echo "  $(basename "$1"): $line"
  eval "$line"
  if [ "$onset_ms" -ge 0 ]; then span_ms=$((end_ms - onset_ms)); else span_ms=0; fi
  echo "  span_ms=$span_ms"
}

# within NAME VALUE LOW HIGH
within() {
  if [ "$2" -lt "$3" ] || [ "$2" -gt "$4" ]; then fail "$1 = $2, expected $3..$4"; fi
}

rec="$PULSE_DIR/rec.wav"

case $case_name in
  no-server)
    # No server at all (the socket does not exist): silence, no output, no
    # crash, and the once-a-second retry happens without a stall.
    start=$(date +%s%N)
    run_driver play=sto.mp3 sleep=100 play=kal.mp3 sleep=1200 play=ri.mp3 close=kal.mp3 \
      play=kal2.mp3 play=sai.mp3
    took=$((($(date +%s%N) - start) / 1000000))
    echo "  driver took ${took} ms"
    within "driver time (ms)" "$took" 1300 4000
    ;;

  stop-clack)
    # A play puts the short clack on the sink, once; a play after it has ended
    # plays it afresh.
    start_server
    record_start "$rec"
    run_driver play=sto.mp3 sleep=500 play=sto.mp3 sleep=500
    record_stop
    measure "$rec"
    [ "$onset_ms" -ge 0 ] || fail "nothing reached the sink"
    within "clacks heard" "$bursts" 2 2
    within "length of two clacks (ms)" "$loud_ms" 60 600
    ;;

  signals)
    # SIGTERM still ends the program at once: the sound library must not take
    # the signal over (bash leaves SIGINT ignored in background jobs, so TERM).
    start_server
    (cd "$bin" && exec "$driver" play=kal.mp3 sleep=5000) &
    pid=$!
    sleep 0.7
    kill -TERM "$pid"
    wait "$pid"
    rc=$?
    within "exit status (143: ended by SIGTERM)" "$rc" 143 143
    ;;

  no-restart)
    # A second play while the reach music plays lets it play on: the sound
    # lasts one play of the file (3.24 s), not 0.3 s more.
    start_server
    record_start "$rec"
    run_driver play=kal.mp3 sleep=300 play=kal.mp3 sleep=3700
    record_stop
    measure "$rec"
    within "reach music span (ms)" "$span_ms" 3000 3380
    within "reach music plays" "$bursts" 1 1
    ;;

  close)
    # Close stops the jackpot music at once.
    start_server
    record_start "$rec"
    run_driver play=kal2.mp3 sleep=1000 close=kal2.mp3 sleep=800
    record_stop
    measure "$rec"
    within "jackpot music span (ms)" "$span_ms" 850 1150
    ;;

  close-then-play)
    # A play right after close starts from the beginning (the short fade of the
    # close must not count as still playing): 0.5 s + one whole play.
    start_server
    record_start "$rec"
    run_driver play=kal.mp3 sleep=500 close=kal.mp3 play=kal.mp3 sleep=4000
    record_stop
    measure "$rec"
    within "reach music span (ms)" "$span_ms" 3550 3900
    ;;

  mute)
    # Muted plays are silent but still count as playing: unmuting half-way lets
    # the rest of the cue be heard.
    start_server
    record_start "$rec"
    run_driver mute=1 play=kal.mp3 sleep=600 mute=0 play=kal.mp3 sleep=600 close=kal.mp3 sleep=300
    record_stop
    measure "$rec"
    [ "$onset_ms" -ge 0 ] || fail "nothing after unmuting"
    [ "$onset_ms" -ge 550 ] || fail "sound at ${onset_ms} ms while muted"
    within "heard after unmute (ms)" "$loud_ms" 400 800
    ;;

  missing-files)
    # Missing, empty and broken files stay silent; nothing crashes. The driver
    # runs from a copy with no sound files beside it (it would find the build's
    # there, as the program finds its installed ones).
    start_server
    mkdir -p "$PULSE_DIR/empty" "$PULSE_DIR/lone"
    cp "$driver" "$PULSE_DIR/lone/"
    driver="$PULSE_DIR/lone/$(basename "$driver")"
    head -c 20000 /dev/urandom >"$PULSE_DIR/empty/sto.mp3"
    : >"$PULSE_DIR/empty/ri.mp3"
    printf 'ID3 not really an mp3\n' >"$PULSE_DIR/empty/sai.mp3"
    record_start "$rec"
    run_driver_in "$PULSE_DIR/empty" play=sto.mp3 play=ri.mp3 play=sai.mp3 play=kal.mp3 \
      play=nothing.mp3 close=kal.mp3 sleep=300 play=sto.mp3 close=sto.mp3 sleep=200
    record_stop
    measure "$rec"
    [ "$onset_ms" -lt 0 ] || fail "sound from a missing or broken file"
    ;;

  server-restart)
    # Killing the server mid-cue neither crashes nor hangs the cues, and once
    # a server is back a cue is heard again within about a second.
    start_server
    record_start "$PULSE_DIR/before.wav"
    (cd "$bin" && timeout 20 "$driver" play=kal2.mp3 sleep=700 every=100,1500,sto.mp3 \
      every=100,4000,sto.mp3) >"$PULSE_DIR/driver.out" 2>"$PULSE_DIR/driver.err" &
    driver_pid=$!
    sleep 0.5
    pulse_kill
    wait "$REC_PID" 2>/dev/null
    REC_PID=""
    measure "$PULSE_DIR/before.wav"
    [ "$onset_ms" -ge 0 ] || fail "no sound before the server was killed"
    sleep 1.0
    kill -0 "$driver_pid" 2>/dev/null || fail "driver ended while the server was down"
    start_server
    record_start "$PULSE_DIR/after.wav"
    sleep 2.2
    record_stop
    measure "$PULSE_DIR/after.wav"
    # The recording starts 0.3 s after the server is back.
    [ "$onset_ms" -ge 0 ] || fail "no sound after the server came back"
    [ "$onset_ms" -ge 0 ] && within "sound back after (ms)" $((onset_ms + 300)) 0 1800
    wait "$driver_pid"
    rc=$?
    [ "$rc" -eq 0 ] || fail "driver exited with $rc (124: hung; >128: killed by a signal)"
    if [ -s "$PULSE_DIR/driver.out" ] || [ -s "$PULSE_DIR/driver.err" ]; then
      fail "the cues printed something:"
      cat "$PULSE_DIR/driver.out" "$PULSE_DIR/driver.err"
    fi
    ;;

  server-restart-resume)
    # The jackpot music (its file plays 8.0 s) cut short by a dying server is
    # taken up where it would be when the server is back: heard again within
    # about a second of the return, and over when the file would have ended,
    # 8.0 s after its start (from the beginning again, it would run 8 s more).
    start_server
    (cd "$bin" && timeout 20 "$driver" play=kal2.mp3 sleep=9000) >"$PULSE_DIR/driver.out" 2>"$PULSE_DIR/driver.err" &
    driver_pid=$!
    t0=$(date +%s%N)
    since() { echo $((($(date +%s%N) - t0) / 1000000)); }
    sleep 1.5
    pulse_kill
    sleep 1.0
    start_server
    back_ms=$(since)
    record_start "$PULSE_DIR/after.wav"
    rec_ms=$(since)
    sleep 6.3
    record_stop
    measure "$PULSE_DIR/after.wav"
    echo "  server back at ${back_ms} ms, recording from ${rec_ms} ms"
    [ "$onset_ms" -ge 0 ] || fail "no music after the server came back"
    if [ "$onset_ms" -ge 0 ]; then
      within "music back after the server (ms)" $((rec_ms + onset_ms - back_ms)) 0 1500
      # The music's start is the driver's start, a few ms after t0.
      within "music ends at (ms after its start)" $((rec_ms + end_ms)) 7600 8400
      within "music heard after the return (ms)" "$loud_ms" 3500 5600
    fi
    wait "$driver_pid"
    rc=$?
    [ "$rc" -eq 0 ] || fail "driver exited with $rc (124: hung; >128: killed by a signal)"
    if [ -s "$PULSE_DIR/driver.out" ] || [ -s "$PULSE_DIR/driver.err" ]; then
      fail "the cues printed something:"
      cat "$PULSE_DIR/driver.out" "$PULSE_DIR/driver.err"
    fi
    ;;

  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

pulse_stop
if [ "$failed" -ne 0 ]; then
  [ -f "$PULSE_DIR/pulse.log" ] && { echo "--- pulse errors"; grep "^E:" "$PULSE_DIR/pulse.log" | tail -5; }
  exit 1
fi
echo "PASS [$case_name]"
exit 0
