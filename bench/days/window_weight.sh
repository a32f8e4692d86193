#!/usr/bin/env bash
# What the record of days costs the window: start time (launch to the
# window on show) and resident memory (on show, and after 20 s of play at
# x8 with its games written), for a build before the record (optional),
# and this build with the record on and off. Each figure is the median of
# RUNS starts, each on a record of its own in a temporary folder.
#   bench/days/window_weight.sh [KD [KD_BEFORE]]    (RUNS=5 by default)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
kd=$(realpath "${1:-$top/build/bin/kd}")
before=${2:+$(realpath "$2")}
runs=${RUNS:-5}
export RUNS=$runs
. "$top/tests/support/xvfb.sh"
kd_under_xvfb 1024x768 "$0" "$kd" ${before:+"$before"}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rss() { sed -nE "s/^$2:[[:space:]]+([0-9]+) kB/\1/p" "/proc/$1/status"; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# one LABEL BINARY RECORD(true|false)
one() {
  local label=$1 bin=$2 record=$3 i
  : >"$tmp/start" ; : >"$tmp/shown" ; : >"$tmp/played" ; : >"$tmp/peak"
  for i in $(seq "$runs"); do
    local home=$tmp/$label.$i
    mkdir -p "$home/data" "$home/config/kd"
    printf '[General]\nrecordDays=%s\n' "$record" >"$home/config/kd/kd.conf"
    local t0 t1 pid id
    t0=$(date +%s%N)
    (cd "$(dirname "$bin")" && XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config exec "$bin" --seed 5 --speed 8 --mute) \
      >/dev/null 2>&1 &
    pid=$!
    id=$(kd_window 30 "$pid")
    t1=$(date +%s%N)
    [ -n "$id" ] || { echo "no window for $label" >&2; exit 1; }
    echo $(((t1 - t0) / 1000000)) >>"$tmp/start"
    sleep 1
    rss "$pid" VmRSS >>"$tmp/shown"
    x11 xdotool mousemove --window "$id" $((10177 / 15)) $((787 / 15)) click 1
    sleep 20
    rss "$pid" VmRSS >>"$tmp/played"
    rss "$pid" VmHWM >>"$tmp/peak"
    kill -TERM "$pid"
    wait "$pid" || true
  done
  printf '%-22s %8s ms %10s kB %10s kB %10s kB\n' "$label" "$(median <"$tmp/start")" "$(median <"$tmp/shown")" \
    "$(median <"$tmp/played")" "$(median <"$tmp/peak")"
}

printf '%-22s %11s %13s %13s %13s\n' "" "start" "RSS shown" "RSS played" "peak RSS"
[ -n "$before" ] && one before "$before" true
one "record on" "$kd" true
one "record off" "$kd" false
