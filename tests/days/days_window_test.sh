#!/usr/bin/env bash
# The record of days in the real program under Xvfb, each row in a folder of
# its own (XDG_DATA_HOME, XDG_CONFIG_HOME):
#   kill9    a window killed with SIGKILL mid-day: the file passes SQLite's
#            integrity check and holds every game that had finished, as
#            `kd --simulate --seed S` plays them
#   two      two windows at once on one file, each ended: two whole days
#   damaged  a file of garbage: put aside as it was, a new record started,
#            one line on stderr, the window runs and ends with status 0
#   off      the record turned off: not a byte of an existing record changes
#   days_window_test.sh KD
set -euo pipefail
kd=$(realpath "$1")
# shellcheck source=../support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
kd_under_xvfb 1024x768 "$0" "$kd"
cd "$(dirname "$kd")"
tmp=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done; rm -rf "$tmp"' EXIT
failed=0
row=""
fail() { echo "FAIL [$row]: $*" >&2; failed=1; }

# start DIR SEED: a window at x8 on its own record; sets pid and id.
start() {
  local dir=$1 seed=$2
  mkdir -p "$dir/data" "$dir/config"
  XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" KD_STATS=1 \
    "$kd" --seed "$seed" --speed 8 --mute >"$dir/out.$seed" 2>"$dir/err.$seed" &
  pid=$!
  pids+=("$pid")
  id=$(kd_window 30 "$pid")
  # With a window already open the search may name that one: this run's own
  # is found by its process, and raised, so the click reaches its Start.
  local own="" deadline=$(($(date +%s) + 30))
  while [ -n "$id" ] && [ -z "$own" ] && [ "$(date +%s)" -lt "$deadline" ]; do
    own=$(x11 xdotool search --all --onlyvisible --pid "$pid" --name '^kd$' 2>/dev/null | head -1 || true)
    [ -n "$own" ] || sleep 0.1
  done
  id=$own
  if [ -z "$id" ]; then
    kd_no_window "$pid" "$dir/err.$seed"
    return 1
  fi
  x11 xdotool windowraise "$id"
  x11 xdotool mousemove --window "$id" $((10177 / 15)) $((787 / 15)) click 1  # Start
}

# games DB SEED: finished games of the seed's day in the file (0 if none yet).
games() {
  sqlite3 -cmd '.timeout 5000' "$1" "SELECT coalesce(max(games), 0) FROM days WHERE seed = '$2'" 2>/dev/null || echo 0
}

# wait_games DB SEED N: until the day holds N games (a minute at most).
wait_games() {
  local deadline=$(($(date +%s) + 60))
  while [ "$(games "$1" "$2")" -lt "$3" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || { fail "the day of seed $2 never reached $3 games"; return 1; }
    sleep 0.2
  done
}

# The games of the seed's day as `kd --simulate --csv` writes them.
day_csv() {
  sqlite3 -cmd '.timeout 5000' -csv "$1" "SELECT g.number,
      CASE g.pc_mode WHEN 1 THEN 'probability-change' ELSE 'normal' END, g.reach, g.performance,
      CASE WHEN g.reach = 0 THEN 'none' WHEN g.hit = 1 THEN 'hit' ELSE 'miss' END, g.jackpot, g.relottery,
      g.points, g.notice, g.premium_lamp
    FROM games g JOIN days d ON d.id = g.day WHERE d.seed = '$2' ORDER BY g.number"
}

# same_games DB SEED: the day's games are the headless run's, one for one.
same_games() {
  local n
  n=$(games "$1" "$2")
  "$kd" --simulate "$n" --seed "$2" --csv "$tmp/headless.csv" >/dev/null
  # The record keeps no virtual times: the CSV's start_ms and duration_ms are left out.
  if ! diff <(tail -n +2 "$tmp/headless.csv" | cut -d, -f1-10) <(day_csv "$1" "$2") >"$tmp/diff"; then
    fail "the $n games of seed $2 in the record differ from kd --simulate $n --seed $2:"
    head -5 "$tmp/diff" >&2
  fi
}

integrity() {
  local r
  r=$(sqlite3 "$1" 'PRAGMA integrity_check' 2>&1)
  [ "$r" = ok ] || fail "integrity_check: $r"
}

# ---- kill9 ----
row=kill9
d=$tmp/kill9 db=$tmp/kill9/data/kd/days.sqlite
start "$d" 77
wait_games "$db" 77 4
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
integrity "$db"
n=$(games "$db" 77)
[ "$(sqlite3 "$db" "SELECT ended FROM days")" = 0 ] || fail "a killed day is marked as ended"
[ "$(sqlite3 "$db" "SELECT count(*) FROM games")" = "$n" ] || fail "the day's rows are not its $n games"
same_games "$db" 77
json=$(XDG_DATA_HOME=$d/data "$kd" --days --json)
grep -q "\"seed\":77,\"games\":$n," <<<"$json" || fail "kd --days --json lacks the day of $n games: $json"
[ "$failed" = 0 ] && echo "ok [$row]: killed after $n games; integrity ok; every finished game kept"

# ---- two ----
row=two
d=$tmp/two db=$tmp/two/data/kd/days.sqlite
start "$d" 81
first=$pid
start "$d" 82
second=$pid
wait_games "$db" 81 3
wait_games "$db" 82 3
kill -TERM "$first" "$second"
wait "$first" || fail "first window: exit status $?"
wait "$second" || fail "second window: exit status $?"
integrity "$db"
[ "$(sqlite3 "$db" "SELECT count(*) FROM days WHERE ended = 1")" = 2 ] || fail "not two ended days: $(sqlite3 "$db" 'SELECT id, seed, ended, games FROM days')"
for s in 81 82; do
  same_games "$db" "$s"
  # Every game the window finished is in its day.
  played=$(grep -c '^kd game: ' "$d/out.$s" || true)
  [ "$(games "$db" "$s")" = "$played" ] || fail "seed $s finished $played games, its day holds $(games "$db" "$s")"
done
[ "$failed" = 0 ] && echo "ok [$row]: two days, $(games "$db" 81) and $(games "$db" 82) games"

# ---- damaged ----
row=damaged
d=$tmp/damaged db=$tmp/damaged/data/kd/days.sqlite
mkdir -p "$d/data/kd"
head -c 6000 /dev/urandom >"$d/garbage"
cp "$d/garbage" "$db"
start "$d" 91
wait_games "$db" 91 2
kill -TERM "$pid"
wait "$pid" || fail "exit status $?"
aside=$(ls "$d/data/kd" | grep -E '^days\.sqlite\.damaged-[0-9-]+$' || true)
[ -n "$aside" ] || fail "no file put aside: $(ls "$d/data/kd")"
[ -n "$aside" ] && { cmp -s "$d/garbage" "$d/data/kd/$aside" || fail "the file put aside is not the damaged one"; }
grep -q "put aside as days.sqlite.damaged-" "$d/err.91" || fail "no line says so: $(cat "$d/err.91")"
[ "$(sqlite3 "$db" "SELECT count(*) FROM days")" = 1 ] || fail "the new record does not hold the day"
integrity "$db"
[ "$failed" = 0 ] && echo "ok [$row]: put aside as $aside; a new record holds the day"

# ---- off ----
row=off
d=$tmp/off
mkdir -p "$d/data/kd" "$d/config/kd"
cp "$tmp/two/data/kd/days.sqlite" "$d/data/kd/days.sqlite"
printf '[General]\nrecordDays=false\n' >"$d/config/kd/kd.conf"
before=$(cd "$d/data" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
start "$d" 95
# Games are played (counted by the window itself at its end) with nothing
# to poll: a few seconds at x8.
sleep 6
kill -TERM "$pid"
wait "$pid" || fail "exit status $?"
played=$(grep -c '^kd game: ' "$d/out.95" || true)
[ "$played" -ge 3 ] || fail "only $played games played: the row shows nothing"
after=$(cd "$d/data" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
[ "$before" = "$after" ] || fail "the record changed while off: $before / $after"
[ "$failed" = 0 ] && echo "ok [$row]: $played games played, not a byte written"
exit $failed
