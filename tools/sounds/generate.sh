#!/usr/bin/env bash
# Synthesises the five sound cues with sox and encodes them with lame into
# assets/sounds/ (44.1 kHz mono MP3). Run again after changing a sound and
# commit the results; the build only copies them.
#
#   sto.mp3   reel-stop clack, ~0.15 s
#   ri.mp3    reach chime, < 1 s
#   kal.mp3   reach music, one 3.2 s phrase that is restarted whenever it ends
#   kal2.mp3  jackpot fanfare, ~8 s (the machine cuts it at 6.6 s)
#   sai.mp3   re-lottery sweep, ~1.5 s
#
# Every file is peak-normalised to the same moderate level: the mixer adds
# cues that overlap, so each keeps head-room.
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$top/assets/sounds}
peak_db=-6

need=()
command -v sox >/dev/null || need+=(sox)
command -v lame >/dev/null || need+=(lame)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# -R: fixed seeds (noise) so a re-run gives the same files; -D: no dither.
SOX=(sox -R -D)
RAW=(-r 44100 -c 1 -b 16)
n=0

# note OUT TIMBRE SECONDS SEMITONE  (semitones from A4 = 440 Hz; "r" = rest)
# Each note has a short attack and a decaying tail so notes in a row never click.
note() {
  local file=$1 timbre=$2 dur=$3 semi=$4
  if [ "$semi" = r ]; then
    "${SOX[@]}" -n "${RAW[@]}" "$file" trim 0 "$dur"
    return
  fi
  local up=$((semi + 12)) fifth=$((semi + 19))
  case $timbre in
    bass)  # warm saw, filtered, plucked
      "${SOX[@]}" -n "${RAW[@]}" "$file" synth "$dur" sawtooth "%$semi" \
        gain -12 lowpass 900 fade l 0.004 "$dur" "$(echo "$dur * 0.7" | bc -l)" ;;
    lead)  # soft square with an octave sine on top, a little bright
      "${SOX[@]}" -n "${RAW[@]}" "$file" synth "$dur" square "%$semi" synth "$dur" sine mix "%$up" \
        gain -12 lowpass 3200 fade h 0.006 "$dur" "$(echo "$dur * 0.5" | bc -l)" ;;
    brass) # saw + square, opened filter, slow-ish attack, held
      "${SOX[@]}" -n "${RAW[@]}" "$file" synth "$dur" sawtooth "%$semi" synth "$dur" square mix "%$semi" \
        gain -12 lowpass 2600 fade h 0.025 "$dur" "$(echo "$dur * 0.35" | bc -l)" ;;
    bell)  # sine with a soft fifth above and a long decay
      "${SOX[@]}" -n "${RAW[@]}" "$file" synth "$dur" sine "%$semi" synth "$dur" sine mix "%$fifth" \
        gain -12 fade l 0.002 "$dur" "$(echo "$dur - 0.002" | bc -l)" ;;
    *) echo "unknown timbre $timbre" >&2; exit 1 ;;
  esac
}

# voice OUT TIMBRE "SEMI:SECONDS SEMI:SECONDS ..." -- notes one after another
voice() {
  local file=$1 timbre=$2 parts=() item
  for item in $3; do
    n=$((n + 1))
    note "$work/n$n.wav" "$timbre" "${item#*:}" "${item%%:*}"
    parts+=("$work/n$n.wav")
  done
  "${SOX[@]}" "${parts[@]}" "$file"
}

# hat OUT SECONDS-BETWEEN COUNT GAIN -- a soft high tick on every beat
hat() {
  local file=$1 step=$2 count=$3 gain=$4
  "${SOX[@]}" -n "${RAW[@]}" "$work/tick.wav" synth 0.03 whitenoise gain -12 highpass 7000 \
    fade l 0.001 0.03 0.028 gain "$gain" gain 12
  "${SOX[@]}" "$work/tick.wav" "$work/tickpad.wav" pad 0 "$(echo "$step - 0.03" | bc -l)"
  "${SOX[@]}" "$work/tickpad.wav" "$file" repeat $((count - 1))
}

# finish WAV NAME -- normalise, 44.1 kHz mono MP3
finish() {
  "${SOX[@]}" "$1" "$work/norm.wav" norm "$peak_db"
  lame --quiet --noreplaygain -m m -b 128 -q 2 "$work/norm.wav" "$out/$2"
  echo "$2: $(soxi -D "$out/$2") s"
}

# ---- sto.mp3: a clack -- a filtered noise click over a short woody knock ----
"${SOX[@]}" -n "${RAW[@]}" "$work/click.wav" synth 0.02 pinknoise gain -12 bandpass 3000 1500h \
  fade l 0.0005 0.02 0.019
"${SOX[@]}" -n "${RAW[@]}" "$work/knock.wav" synth 0.15 sine 820 synth 0.15 sine mix 1640 \
  gain -16 fade l 0.001 0.15 0.145
"${SOX[@]}" -m "$work/click.wav" "$work/knock.wav" "$work/sto.wav"
finish "$work/sto.wav" sto.mp3

# ---- ri.mp3: a rising E-major arpeggio of bells, 60 ms apart ----
mix=()
i=0
for semi in 7 11 14 19 23; do
  note "$work/ri$i.wav" bell 0.75 "$semi"
  "${SOX[@]}" "$work/ri$i.wav" "$work/rid$i.wav" pad "$(echo "$i * 0.06" | bc -l)" 0
  mix+=("$work/rid$i.wav")
  i=$((i + 1))
done
"${SOX[@]}" -m "${mix[@]}" "$work/ri.wav" trim 0 0.95 fade t 0 0.95 0.1
finish "$work/ri.wav" ri.mp3

# ---- kal.mp3: reach music, 150 bpm, two bars in A minor ending on E ----
# eighth = 0.2 s; 16 eighths = 3.2 s. Ends on the dominant so the restart
# (back to A) resolves it.
e=0.2
q=0.4
voice "$work/kal_bass.wav" bass "$(printf '%s ' \
  -36:$e -24:$e -36:$e -24:$e -36:$e -24:$e -36:$e -24:$e \
  -40:$e -28:$e -40:$e -28:$e -38:$e -26:$e -41:$e -29:$e)"
voice "$work/kal_lead.wav" lead "$(printf '%s ' \
  0:$e 3:$e 7:$e 12:$e 10:$e 7:$e 3:$e 7:$e \
  8:$e 12:$e 15:$e 12:$e 14:$e 11:$e 7:$q)"
hat "$work/kal_hat.wav" $q 8 -14
"${SOX[@]}" -m -v 1 "$work/kal_bass.wav" -v 0.8 "$work/kal_lead.wav" -v 1 "$work/kal_hat.wav" \
  "$work/kal.wav" trim 0 3.2 fade t 0 3.2 0.04
finish "$work/kal.wav" kal.mp3

# ---- kal2.mp3: jackpot fanfare in C major, 120 bpm, ~8 s ----
t=0.1667
voice "$work/fan_mel.wav" brass "$(printf '%s ' \
  -2:$t -2:$t -2:$t 3:0.75 7:0.25 10:1.0 \
  7:$t 8:$t 10:$t 12:0.75 10:0.25 8:0.5 7:0.5 \
  5:0.25 7:0.25 8:0.25 10:0.25 15:2.0)"
voice "$work/fan_har.wav" brass "$(printf '%s ' \
  -5:$t -5:$t -5:$t -2:0.75 3:0.25 7:1.0 \
  3:$t 3:$t 7:$t 8:0.75 7:0.25 5:0.5 3:0.5 \
  2:0.25 3:0.25 5:0.25 5:0.25 10:2.0)"
voice "$work/fan_bass.wav" bass "$(printf '%s ' \
  -33:0.5 -26:0.5 -33:0.5 -26:0.5 -33:0.5 \
  -28:0.5 -33:0.5 -28:0.5 -33:0.5 -26:0.5 \
  -26:0.5 -26:0.5 -33:0.5 -21:0.5 -33:0.5 -21:0.5)"
"${SOX[@]}" -n "${RAW[@]}" "$work/crash.wav" synth 2.0 pinknoise gain -12 highpass 3000 \
  fade l 0.002 2.0 1.95 gain -10
"${SOX[@]}" "$work/crash.wav" "$work/crash1.wav" pad 0.5 0
"${SOX[@]}" "$work/crash.wav" "$work/crash2.wav" pad 6.0 0
# -V1: the voices differ by a sample or two in length; trim warns about it.
"${SOX[@]}" -V1 -m -v 0.9 "$work/fan_mel.wav" -v 0.6 "$work/fan_har.wav" -v 1 "$work/fan_bass.wav" \
  -v 1 "$work/crash1.wav" -v 1 "$work/crash2.wav" "$work/kal2.wav" \
  reverb 30 50 60 trim 0 7.99 fade t 0 7.99 1.2
finish "$work/kal2.wav" kal2.mp3

# ---- sai.mp3: a rising sweep with a shimmer ----
"${SOX[@]}" -n "${RAW[@]}" "$work/sai.wav" synth 1.5 sine 220/1760 synth 1.5 sine mix 330/2640 \
  synth 1.5 triangle mix 440/3520 gain -12 tremolo 14 40 lowpass 5000 fade h 0.08 1.5 0.35 reverb 25
finish "$work/sai.wav" sai.mp3
