#!/usr/bin/env bash
# kd --record on the command line: what ffprobe says of the clips (container,
# codecs, size, frame rate, frame count, both tracks' durations), the same
# clip twice, --event spans against --trace, and bad input: one line on
# stderr, a non-zero status, nothing left behind. Usage: record_test.sh KD
# (Each check's status is taken before its message is built: a command
# substitution in the message would overwrite $?.)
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
    ok=$?
    check "$name: renders (status $ok, $(cat "$tmp/err"))" $ok
    [ "$(wc -l < "$tmp/err")" -eq 1 ] && grep -qE "^kd: wrote $file: seed [0-9]+, games? [0-9]+" "$tmp/err"
    ok=$?
    check "$name: one line on stderr, no bar when it is not a terminal ($(cat "$tmp/err"))" $ok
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

# The same seed and span twice: the same decoded frames and sound.
record "$out/again.mp4" --seed 101 --games 1-1 --fps 30 2> /dev/null
check "render the same clip again (status $?)" $?
[ "$(ffmpeg -nostdin -v error -i "$out/game.mp4" -f framemd5 - | grep -v '^#')" = \
  "$(ffmpeg -nostdin -v error -i "$out/again.mp4" -f framemd5 - | grep -v '^#')" ]
check "same seed and span twice: identical decoded frames and samples" $?
# On an 80-column terminal (script(1)) stderr shows the progress bar: every
# draw shorter than 80 columns, in place (no new line but the last one),
# erased before the success line. The bar waits a second before its first
# draw: this render is the scale-2 one, some seconds long (the scale-1 clip
# is done in about a second), and it paints the same frames as without a bar.
(cd "$bin" && script -qec "stty cols 80 rows 24; $(printf '%q ' "$kd" --record "$out/bar.mp4" --seed 101 --games 1-1 --fps 30 --scale 2 --mute)" \
     "$tmp/tty.log" < /dev/null > /dev/null)
check "render on a terminal (status $?)" $?
grep -qE 'kd: recording \[#+-*\] [0-9]+/315 frames [0-9.]+x [0-9]+:[0-9]{2} elapsed, [0-9]+:[0-9]{2} left' "$tmp/tty.log" &&
    grep -q '315/315 frames' "$tmp/tty.log"
ok=$?
check "progress bar on a terminal: $(tr '\r' '\n' < "$tmp/tty.log" | grep recording | tail -1)" $ok
widest=$(sed -e 's/\x1b\[K/\n/g' "$tmp/tty.log" | tr '\r' '\n' | grep 'kd: recording' | awk '{ if (length($0) > m) m = length($0) } END { print m + 0 }')
[ "$widest" -gt 0 ] && [ "$widest" -lt 80 ]
check "every draw of the bar is shorter than 80 columns (widest $widest)" $?
body=$(sed -n '/kd: recording/,$p' "$tmp/tty.log" | grep -v -e '^Script done' -e '^$')
[ "$(printf '%s\n' "$body" | wc -l)" -eq 1 ] && printf '%s' "$body" | grep -qP '\r\x1b\[Kkd: wrote [^\r]*bar\.mp4: seed 101, game 1, 0:10\.5, [0-9.]+ (kB|MB)\r?$'
ok=$?
check "no line of the bar left behind: one line, the success line, after the bar's erasure ($(printf '%s' "$body" | tail -c 120 | od -c | tail -3 | head -2 | tr -s ' '))" $ok
[ "$(ffmpeg -nostdin -v error -i "$out/scale2-mute.mp4" -f framemd5 - | grep -v '^#')" = \
  "$(ffmpeg -nostdin -v error -i "$out/bar.mp4" -f framemd5 - | grep -v '^#')" ]
check "the render on a terminal: the same decoded frames as without one" $?
rm -f "$out"/*

# --- What a clip says: its one line and its metadata -------------------------
# The kinds with short games (the span search of every kind is checked
# against --csv in unit-record), extensions in any case, ranges over an hour.
# name|status|arguments|stderr line (SIZE: the file's size)|title (- no file)
while IFS='|' read -r name want args line title; do
    eval "record $args" > "$tmp/stdout" 2> "$tmp/err"
    status=$?
    file=$(eval "set -- $args; echo \$1")
    size=-
    [ -f "$file" ] && size=$(stat -c %s "$file" | awk '{ if ($1 >= 1000000) printf "%.1f MB", $1 / 1e6; else printf "%.0f kB", $1 / 1e3 }')
    line=${line//SIZE/$size}
    line=${line//OUT/$out}
    [ "$status" -eq "$want" ] && [ "$(cat "$tmp/err")" = "$line" ] && [ ! -s "$tmp/stdout" ]
    ok=$?
    check "$name: status $status (want $want), stderr '$(cat "$tmp/err")' (want '$line')" $ok
    if [ "$title" = "-" ]; then
        [ ! -e "$file" ] && [ -z "$(ls -A "$out")" ]
        check "$name: no file written" $?
    else
        got_title=$(ffprobe -v error -show_entries format_tags=title -of default=nw=1:nk=1 "$file")
        got_desc=$(ffprobe -v error -show_entries format_tags=description -of default=nw=1:nk=1 "$file")
        [ "$got_title" = "$title" ] && [[ "$got_desc" == "kd "[0-9]*.[0-9]*.[0-9]*" --record, ${title#kd: }, "* ]]
        check "$name: metadata title '$got_title', description '$got_desc'" $?
    fi
    rm -f "$out"/*
done <<'TABLE'
upper-case MP4|0|"$out/UPPER.MP4" --seed 12 --event pc-mode --nth 3 --fps 30 --mute|kd: wrote OUT/UPPER.MP4: seed 12, game 13 (the 3rd pc-mode), 0:03.7, SIZE|kd: seed 12, game 13 (the 3rd pc-mode)
mixed-case WebM|0|"$out/mixed.WebM" --seed 12 --games 13-13 --fps 30 --mute|kd: wrote OUT/mixed.WebM: seed 12, game 13, 0:03.7, SIZE|kd: seed 12, game 13
normal-reach|0|"$out/k.mp4" --seed 12 --event normal-reach --fps 30 --mute|kd: wrote OUT/k.mp4: seed 12, game 15 (the normal-reach), 0:08.1, SIZE|kd: seed 12, game 15 (the normal-reach)
reach|0|"$out/k.mp4" --seed 12 --event reach --nth 5 --fps 30 --mute|kd: wrote OUT/k.mp4: seed 12, game 15 (the 5th reach), 0:08.1, SIZE|kd: seed 12, game 15 (the 5th reach)
miss|0|"$out/k.mp4" --seed 12 --event miss --nth 2 --fps 30 --mute|kd: wrote OUT/k.mp4: seed 12, game 15 (the 2nd miss), 0:08.1, SIZE|kd: seed 12, game 15 (the 2nd miss)
super|0|"$out/k.mp4" --seed 33 --event super --nth 3 --fps 30 --mute|kd: wrote OUT/k.mp4: seed 33, game 25 (the 3rd super), 0:08.1, SIZE|kd: seed 33, game 25 (the 3rd super)
spear|0|"$out/k.mp4" --seed 33 --event spear --nth 3 --fps 30 --mute|kd: wrote OUT/k.mp4: seed 33, game 25 (the 3rd spear), 0:08.1, SIZE|kd: seed 33, game 25 (the 3rd spear)
group|0|"$out/k.mp4" --seed 33 --event group --nth 2 --fps 30 --mute|kd: wrote OUT/k.mp4: seed 33, game 24 (the 2nd group), 0:08.1, SIZE|kd: seed 33, game 24 (the 2nd group)
mini-characters|0|"$out/k.mp4" --seed 33 --event mini-characters --nth 2 --fps 30 --mute|kd: wrote OUT/k.mp4: seed 33, game 24 (the 2nd mini-characters), 0:08.1, SIZE|kd: seed 33, game 24 (the 2nd mini-characters)
group-revival|0|"$out/k.mp4" --seed 33 --event group-revival --fps 30 --mute|kd: wrote OUT/k.mp4: seed 33, game 26 (the group-revival), 0:18.2, SIZE|kd: seed 33, game 26 (the group-revival)
ordinary-jackpot|0|"$out/k.mp4" --seed 29 --event ordinary-jackpot --fps 30 --mute|kd: wrote OUT/k.mp4: seed 29, game 23 (the ordinary-jackpot), 0:16.7, SIZE|kd: seed 29, game 23 (the ordinary-jackpot)
a million games, refused before the search|2|"$out/k.mp4" --seed 1 --games 1-1000000|kd: the clip would be at least 1027:46:40 long, over an hour; --long allows it|-
900 games, refused after the search|2|"$out/k.mp4" --seed 1 --games 1-900|kd: the clip would be 1:34:27 long, over an hour; --long allows it|-
TABLE

# WebM: two renders of one command are the same bytes, and the index (cues)
# sits before the first cluster: found before the first packet's position,
# not counting the seek head's reference to it.
record "$out/a.webm" --seed 12 --games 13-13 --fps 30 2> /dev/null &&
    record "$out/b.webm" --seed 12 --games 13-13 --fps 30 2> /dev/null && cmp -s "$out/a.webm" "$out/b.webm"
check "the same WebM command twice: the same bytes" $?
cues=$(LC_ALL=C grep -obUaP '(?<!\x53\xab\x84)\x1c\x53\xbb\x6b' "$out/a.webm" | head -1 | cut -d: -f1)
first=$(ffprobe -v error -show_entries packet=pos -of csv=p=0 "$out/a.webm" | head -1)
[ -n "$cues" ] && [ -n "$first" ] && [ "$cues" -lt "$first" ]
check "WebM cues at byte ${cues:-none}, before the first packet at ${first:-none}" $?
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
    ok=$?
    check "bad input: $name (status $status, want $want; $lines lines: $(head -c 300 "$tmp/err"); left: $(ls -A "$out" | tr '\n' ' '))" $ok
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

# Qt that cannot start (no platform plugin: a copy of kd whose qt.conf points
# its plugins nowhere) ends the clip before its first frame: the temporary
# goes, kd's line is the last, the status says the clip failed.
mkdir "$tmp/noqt"
cp "$bin/kd" "$bin/kd-record" "$tmp/noqt/"
printf '[Paths]\nPlugins=/nonexistent\n' > "$tmp/noqt/qt.conf"
(cd "$out" && "$tmp/noqt/kd" --record c.mp4 --seed 101 --games 1-1 --fps 30 --mute > "$tmp/stdout" 2> "$tmp/err")
status=$?
[ "$status" -eq 4 ] && tail -1 "$tmp/err" | grep -qE '^kd: the clip could not be painted: .*platform plugin' &&
    [ ! -s "$tmp/stdout" ] && [ "$(ls -A "$out")" = "$before" ]
ok=$?
check "no Qt platform plugin: status $status (want 4), last line $(tail -1 "$tmp/err"), left: $(ls -A "$out" | tr '\n' ' ')" $ok
rm -f "$out"/.c.mp4.kd-*  # so that a temporary left here fails this check only

# A signal (SIGTERM from kill, SIGHUP from a closed terminal) mid-render, or
# during the span's search (the last two of a million games: seconds of
# search before the first frame): the temporary file goes, the status tells
# the signal, not the search's refusal. The ranges are over an hour: --long
# lets the render start.
# when|signal|status|clip|games|what find waits for in the temporary
while IFS='|' read -r when name want clip games ready; do
    (cd "$bin" && exec "$kd" --record "$out/$clip" --seed 101 --games "$games" --long --fps 30 --mute 2> "$tmp/err") &
    pid=$!
    pids+=("$pid")
    for _ in $(seq 400); do
        # shellcheck disable=SC2086  # $ready: find's own words, or none
        [ -n "$(find "$out" -name ".$clip*" $ready)" ] && break
        sleep 0.05
    done
    [ -n "$(find "$out" -name ".$clip*")" ]
    check "SIG$name $when: a render of over an hour under way with --long, in a temporary file beside the target" $?
    kill -"$name" "$pid"
    wait "$pid"
    status=$?
    [ "$status" -eq "$want" ] && [ "$(cat "$tmp/err")" = "kd: interrupted; no clip written" ] && [ "$(ls -A "$out")" = "$before" ]
    ok=$?
    check "SIG$name $when: status $status (want $want), $(cat "$tmp/err"), left: $(ls -A "$out" | tr '\n' ' ')" $ok
done <<'TABLE'
mid-render|TERM|143|long.mp4|1-1000|-size +10k
mid-render|HUP|129|long.mp4|1-1000|-size +10k
during the search|TERM|143|far.mp4|999999-1000000|
TABLE

echo "$pass checks passed, $fail failed"
[ "$fail" -eq 0 ]
