# Sourced by the sound tests and the latency benchmark: a private PulseAudio
# server with one null sink "kd_sink", everything under a temporary folder of
# its own (socket, runtime and state dirs, HOME), so nothing else on the
# machine is touched and no other server is used. Every process started here
# is stopped by its PID.
#
#   pulse_init            make the folder, point PULSE_* and HOME at it
#   pulse_start           start the server; returns 1 if it does not come up
#   pulse_stop / pulse_kill
#   record_start FILE     record the sink's monitor into a WAV file
#   record_stop
#   pulse_cleanup         stop everything and remove the folder

PULSE_PID=""
REC_PID=""
HUM_PID=""
PULSE_DIR=""

pulse_init() {
  PULSE_DIR=$(mktemp -d "${TMPDIR:-/tmp}/kd-sound.XXXXXX")
  mkdir -p "$PULSE_DIR/run/pulse" "$PULSE_DIR/state" "$PULSE_DIR/home"
  chmod 700 "$PULSE_DIR/run" "$PULSE_DIR/run/pulse"
  export HOME="$PULSE_DIR/home"
  export XDG_RUNTIME_DIR="$PULSE_DIR/run"
  export PULSE_RUNTIME_PATH="$PULSE_DIR/run/pulse"
  export PULSE_STATE_PATH="$PULSE_DIR/state"
  export PULSE_SERVER="unix:$PULSE_DIR/run/native"
  # A client that finds no server must not start one of its own.
  printf 'autospawn = no\n' >"$PULSE_DIR/client.conf"
  export PULSE_CLIENTCONFIG="$PULSE_DIR/client.conf"
    # No suspend-on-idle: the sink keeps running so the monitor records silence
  # as silence, in real time. It starts suspended: see pulse_start.
  cat >"$PULSE_DIR/server.pa" <<EOF
load-module module-native-protocol-unix socket=$PULSE_DIR/run/native auth-anonymous=1
load-module module-null-sink sink_name=kd_sink rate=44100 channels=2
set-default-sink kd_sink
suspend-sink kd_sink 1
EOF
}

pulse_start() {
  command -v pulseaudio >/dev/null && command -v pactl >/dev/null && command -v parec >/dev/null || return 1
  pulseaudio -n -F "$PULSE_DIR/server.pa" --daemonize=no --system=false --exit-idle-time=-1 \
    --use-pid-file=no --realtime=no --high-priority=no --disable-shm=yes \
    --log-target=file:"$PULSE_DIR/pulse.log" >>"$PULSE_DIR/pulse.out" 2>&1 &
  PULSE_PID=$!
  local i
  for i in $(seq 100); do
    if pactl info >/dev/null 2>&1; then
      # An idle null sink renders in 2 s blocks, so its monitor delivers
      # nothing for up to 2 s: keep a silent low-latency stream playing. The
      # sink is resumed only once that stream is there, else its first block
      # is a long one anyway.
      pacat -p --raw --rate=44100 --channels=2 --format=s16le --latency-msec=10 -d kd_sink \
        /dev/zero 2>>"$PULSE_DIR/pacat.err" &
      HUM_PID=$!
      local j
      for j in $(seq 100); do
        [ -n "$(pactl list short sink-inputs 2>/dev/null)" ] && break
        sleep 0.02
      done
      pactl suspend-sink kd_sink 0 && return 0
      break
    fi
    kill -0 "$PULSE_PID" 2>/dev/null || break
    sleep 0.05
  done
  pulse_kill
  return 1
}

stop_hum() {
  [ -n "$HUM_PID" ] || return 0
  kill -KILL "$HUM_PID" 2>/dev/null || true
  wait "$HUM_PID" 2>/dev/null || true
  HUM_PID=""
}

pulse_stop() {
  stop_hum
  [ -n "$PULSE_PID" ] || return 0
  kill -TERM "$PULSE_PID" 2>/dev/null || true
  wait "$PULSE_PID" 2>/dev/null || true
  PULSE_PID=""
}

pulse_kill() {
  [ -n "$PULSE_PID" ] || return 0
  # The server goes first, hard; its silent stream dies with it.
  kill -KILL "$PULSE_PID" 2>/dev/null || true
  wait "$PULSE_PID" 2>/dev/null || true
  PULSE_PID=""
  stop_hum
}

record_start() {
  parec -d kd_sink.monitor --file-format=wav --rate=44100 --channels=2 --format=s16le \
    --latency-msec=10 "$1" 2>>"$PULSE_DIR/parec.err" &
  REC_PID=$!
  # Return once audio flows (the file grows past its header).
  local i
  for i in $(seq 100); do
    [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -gt 4096 ] && return 0
    sleep 0.02
  done
}

record_stop() {
  [ -n "$REC_PID" ] || return 0
  sleep 0.1
  kill -INT "$REC_PID" 2>/dev/null || true
  wait "$REC_PID" 2>/dev/null || true
  REC_PID=""
}

pulse_cleanup() {
  if [ -n "$REC_PID" ]; then kill -KILL "$REC_PID" 2>/dev/null || true; wait "$REC_PID" 2>/dev/null || true; fi
  REC_PID=""
  pulse_kill
  stop_hum
  if [ -n "$PULSE_DIR" ]; then rm -rf "$PULSE_DIR"; fi
  PULSE_DIR=""
}
