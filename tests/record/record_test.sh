#!/usr/bin/env bash
# kd --record on the command line: what ffprobe says of the clips (container,
# codecs, size, frame rate, frame count, both tracks' durations), the same
# clip twice, --event spans against --trace, and bad input: one line on
# stderr, a non-zero status, nothing left behind. Usage: record_test.sh KD
set -uo pipefail
kd=$(realpath "$1")
bin=$(dirname "$kd")
tmp=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$tmp"' EXIT
fail=0
pass=0
check() {  # name, condition result
    if [ "$2" -eq 0 ]; then pass=$((pass + 1)); else echo "FAIL: $1"; fail=$((fail + 1)); fi
}
out="$tmp/out"
mkdir "$out"
record() { (cd "$bin" && "$kd" --record "$@" < /dev/null); }
probe() {  # file, stream selector, entry
    ffprobe -v error -select_streams "$2" -show_entries "$3" -of default=nw=1:nk=1 "$1" | head -1
}
# |a - b| <= tolerance, in floating point
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t + 1e-9) }'; }

# Where games start, from the headless run's trace (Timer8 ticks).
"$kd" --simulate 7 --seed 101 --trace "$tmp/t.trace" > /dev/null
mapfile -t starts < <(awk '$2 == "Timer8" { print $1 }' "$tmp/t.trace")
game1_ms=$((starts[1] - starts[0]))

# --- Clips: one render per row, checked with ffprobe -------------------------
# name|arguments|format|video codec|width|height|audio codec (- for none)|span ms|fps
while IFS='|' read -r name args format vcodec width height acodec span fps; do
    file="$out/$name"
    eval "record \"\$file\" $args" 2> "$tmp/err"
    check "$name: renders (status $?, $(cat "$tmp/err"))" $?
    [ ! -s "$tmp/err" ]
    check "$name: quiet when stderr is not a terminal" $?
    span=$(eval echo "$span")
    [ "$(ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 "$file")" = "$format" ]
    check "$name: container $format" $?
    got="$(probe "$file" v:0 stream=codec_name) $(probe "$file" v:0 stream=pix_fmt) $(probe "$file" v:0 stream=width)x$(probe "$file" v:0 stream=height) $(probe "$file" v:0 stream=r_frame_rate)"
    [ "$got" = "$vcodec yuv420p ${width}x$height $fps/1" ]
    check "$name: video ($got)" $?
    frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of default=nw=1:nk=1 "$file")
    near "$frames" "$(awk -v s="$span" -v f="$fps" 'BEGIN { print s * f / 1000 }')" 1
    check "$name: $frames frames for $span ms at $fps fps" $?
    # Each track's duration: its last packet's end.
    vdur=$(ffprobe -v error -select_streams v:0 -show_entries packet=pts_time,duration_time -of csv=p=0 "$file" |
           awk -F, '{ e = $1 + $2; if (e > m) m = e } END { print m }')
    near "$vdur" "$(awk -v s="$span" 'BEGIN { print s / 1000 }')" "$(awk -v f="$fps" 'BEGIN { print 1 / f }')"
    check "$name: video lasts $vdur s for $span ms" $?
    if [ "$acodec" = "-" ]; then
        [ -z "$(probe "$file" a stream=codec_name)" ]
        check "$name: no audio track" $?
    else
        [ "$(probe "$file" a:0 stream=codec_name) $(probe "$file" a:0 stream=sample_rate) $(probe "$file" a:0 stream=channels)" = "$acodec 48000 2" ]
        check "$name: audio $acodec, 48 kHz stereo" $?
        adur=$(ffmpeg -nostdin -v error -i "$file" -map 0:a -f f32le -ac 1 - | wc -c | awk '{ print $1 / 4 / 48000 }')
        near "$adur" "$(awk -v s="$span" 'BEGIN { print s / 1000 }')" "$(awk -v f="$fps" 'BEGIN { print 1 / f }')"
        check "$name: audio lasts $adur s for $span ms" $?
    fi
done <<'TABLE'
game.mp4|--seed 101 --games 1-1 --fps 30|mov,mp4,m4a,3gp,3g2,mj2|h264|704|666|aac|$game1_ms|30
game.webm|--seed 101 --games 1-1 --fps 30|matroska,webm|vp9|703|666|opus|$game1_ms|30
scale2-mute.mp4|--seed 101 --games 1-1 --fps 30 --scale 2 --mute|mov,mp4,m4a,3gp,3g2,mj2|h264|1406|1332|-|$game1_ms|30
second-spear-widened.mp4|--seed 101 --event spear --nth 2 --before 400 --after 300 --mute|mov,mp4,m4a,3gp,3g2,mj2|h264|704|666|-|$((starts[6] - starts[5] + 700))|60
TABLE

# The same seed and span twice: the same decoded frames and sound. The second
# render runs on a terminal (script(1)), where stderr shows the progress bar.
(cd "$bin" && script -qec "$(printf '%q ' "$kd" --record "$out/again.mp4" --seed 101 --games 1-1 --fps 30)" \
     "$tmp/tty.log" < /dev/null > /dev/null)
check "render on a terminal (status $?)" $?
grep -qE 'kd: recording \[#+-*\] [0-9]+/315 frames, [0-9.]+x real time, [0-9]+:[0-9]{2} left' "$tmp/tty.log" &&
    grep -q '315/315 frames' "$tmp/tty.log"
check "progress bar on a terminal: $(tr '\r' '\n' < "$tmp/tty.log" | tail -2 | head -1)" $?
[ "$(ffmpeg -nostdin -v error -i "$out/game.mp4" -f framemd5 - | grep -v '^#')" = \
  "$(ffmpeg -nostdin -v error -i "$out/again.mp4" -f framemd5 - | grep -v '^#')" ]
check "same seed and span twice: identical decoded frames and samples" $?
rm -f "$out"/*

# --- Bad input: one line, non-zero, nothing left ------------------------------
mkdir "$out/folder"
echo precious > "$out/keep.mp4"
before=$(ls -A "$out")
# name|status|arguments (run in $out; "limit" runs with a 200 kB file size limit)
while IFS='|' read -r name want args; do
    limit=unlimited
    case "$args" in limit\ *) limit=200; args=${args#limit }; esac
    (cd "$out" && ulimit -f "$limit" && trap '' XFSZ && eval "\"$kd\" $args" > "$tmp/stdout" 2> "$tmp/err")
    status=$?
    lines=$(wc -l < "$tmp/err")
    [ "$status" -eq "$want" ] && [ "$lines" -eq 1 ] && [ ! -s "$tmp/stdout" ] && [ "$(ls -A "$out")" = "$before" ] \
        && [ "$(cat "$out/keep.mp4")" = precious ] && [ -c /dev/full ]
    check "bad input: $name (status $status, want $want; $lines lines: $(head -c 300 "$tmp/err"); left: $(ls -A "$out" | tr '\n' ' '))" $?
done <<'TABLE'
unknown event|2|--record c.mp4 --seed 1 --event jackpots
nth 0|2|--record c.mp4 --seed 1 --event jackpot --nth 0
other extension|2|--record c.avi --seed 1 --games 1-1
no extension|2|--record c --seed 1 --games 1-1
no seed|2|--record c.mp4 --games 1-1
no span|2|--record c.mp4 --seed 1
both spans|2|--record c.mp4 --seed 1 --games 1-2 --event spear
games backwards|2|--record c.mp4 --seed 1 --games 3-2
fps 25|2|--record c.mp4 --seed 1 --games 1-1 --fps 25
scale 3|2|--record c.mp4 --seed 1 --games 1-1 --scale 3
with simulate|2|--record c.mp4 --seed 1 --games 1-1 --simulate 5
no such game in the search|2|--record c.mp4 --seed 101 --event premium-ring --nth 100000
missing folder|2|--record /nonexistent/folder/c.mp4 --seed 1 --games 1-1
folder the system will not let us write|2|--record /proc/c.mp4 --seed 1 --games 1-1
existing folder as the file|2|--record folder --seed 1 --games 1-1 --fps 30
a device as the file|2|--record /dev/full --seed 1 --games 1-1 --fps 30
disk full mid-render|4|limit --record c.mp4 --seed 101 --games 1-1 --fps 30 --mute
disk full over an existing clip|4|limit --record keep.mp4 --seed 101 --games 1-1 --fps 30 --mute
TABLE

# SIGTERM mid-render: the temporary file goes, the status tells the signal.
(cd "$bin" && exec "$kd" --record "$out/long.mp4" --seed 101 --games 1-30 --fps 30 --mute 2> "$tmp/err") &
pid=$!
pids+=("$pid")
for _ in $(seq 200); do
    [ -n "$(find "$out" -name '.long.mp4.*' -size +10k)" ] && break
    sleep 0.1
done
[ -n "$(find "$out" -name '.long.mp4.*')" ]
check "render under way in a temporary file beside the target" $?
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" -eq 143 ] && [ "$(wc -l < "$tmp/err")" -eq 1 ] && [ "$(ls -A "$out")" = "$before" ]
check "SIGTERM mid-render: status $status, $(cat "$tmp/err"), left: $(ls -A "$out" | tr '\n' ' ')" $?

echo "$pass checks passed, $fail failed"
[ "$fail" -eq 0 ]
