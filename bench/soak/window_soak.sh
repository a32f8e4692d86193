#!/usr/bin/env bash
# The real window left running under Xvfb at its fastest pace (--speed 8 when
# the program has it, else real time), with silent sound (no server):
# reports wake-ups more than 50 ms late (KD_STATS=1 line at exit), resident
# memory growth after the first minute (from /proc, sampled every 10 s) and
# anything printed on stderr. Not part of the test run.
#   bench/soak/window_soak.sh [build dir] [seconds, default 600] [seed, default 12]
# Exit status 1 when a wake-up was over 50 ms late, memory grew by more than
# 2 MB after the first minute, or something was printed on stderr.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
seconds=${2:-600}
seed=${3:-12}
kd="$build/bin/kd"
[ -x "$kd" ] || { echo "no $kd: build first" >&2; exit 1; }
speed=()
if "$kd" --help 2>&1 | grep -q -- '--speed'; then speed=(--speed 8); fi
export KD_SOAK_KD=$kd KD_SOAK_SECONDS=$seconds KD_SOAK_SEED=$seed KD_SOAK_SPEED="${speed[*]}"
exec xvfb-run -a -s '-screen 0 1024x768x24' bash -c '
  set -euo pipefail
  tmp=$(mktemp -d)
  pid=""
  trap "[ -n \"\$pid\" ] && kill -KILL \$pid 2>/dev/null; rm -rf \$tmp" EXIT
  cd "$(dirname "$KD_SOAK_KD")"
  # shellcheck disable=SC2086
  KD_STATS=1 ./kd --seed "$KD_SOAK_SEED" $KD_SOAK_SPEED >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  id=""
  for _ in $(seq 100); do id=$(xdotool search --onlyvisible --name "^kd\$" 2>/dev/null | head -1 || true); [ -n "$id" ] && break; sleep 0.1; done
  [ -n "$id" ] || { echo "no window" >&2; exit 1; }
  xdotool mousemove --window "$id" 678 52 click 1
  rss() { awk "/^VmRSS:/ { print \$2 }" /proc/$pid/status; }
  echo "soak: ${KD_SOAK_SECONDS} s, seed $KD_SOAK_SEED, ${KD_SOAK_SPEED:-real time}"
  start=$(date +%s)
  after_minute=""
  max_rss=0
  while :; do
    sleep 10
    kill -0 $pid 2>/dev/null || { echo "kd ended on its own" >&2; cat "$tmp/err" >&2; exit 1; }
    t=$(( $(date +%s) - start ))
    r=$(rss)
    [ "$r" -gt "$max_rss" ] && max_rss=$r
    if [ -z "$after_minute" ] && [ "$t" -ge 60 ]; then after_minute=$r; fi
    printf "  %4d s  RSS %6d kB\n" "$t" "$r"
    [ "$t" -ge "$KD_SOAK_SECONDS" ] && break
  done
  last=$(rss)
  kill -TERM $pid
  rc=0; wait $pid || rc=$?
  pid=""
  status=0
  echo "exit status: $rc"; [ "$rc" -eq 0 ] || status=1
  stats=$(grep "^kd stats:" "$tmp/out" || true)
  echo "${stats:-no stats line}"
  late=$(sed -nE "s/.*over 50 ms ([0-9]+),.*/\1/p" <<<"$stats")
  [ "${late:-1}" -eq 0 ] || { echo "wake-ups over 50 ms late: ${late:-?}"; status=1; }
  if [ -n "$after_minute" ]; then
    growth=$((last - after_minute))
    echo "RSS after the first minute: $after_minute kB, at the end: $last kB (growth $growth kB), peak $max_rss kB"
    [ "$growth" -le 2048 ] || status=1
  else
    echo "RSS at the end: $last kB (run shorter than a minute: no growth figure)"
  fi
  if [ -s "$tmp/err" ]; then echo "printed on stderr:"; cat "$tmp/err"; status=1; else echo "stderr: nothing"; fi
  exit $status
'
