#!/usr/bin/env bash
# The kd binary's command line as a table of named command lines: what each
# must exit with, the one line it must print on stderr, and what it must
# leave behind. Then the reports themselves: the CSV against the board, the
# JSON keys, the committed reference trace.
# Usage: cli_test.sh KD DATA_DIR IMAGE_CHECK
set -uo pipefail
source "$(dirname "$0")/../support/rows.sh"
kd=$(realpath "$1")
data=$(realpath "$2")
image_check=$(realpath "$3")
tmp=$(mktemp -d)
mnt=$tmp/small
cleanup() {
    mountpoint -q "$mnt" 2>/dev/null && umount "$mnt"
    rm -rf "$tmp"
}
trap cleanup EXIT
fail=0
pass=0
skip=0
check() {  # name, status
    if [ "$2" -eq 0 ]; then pass=$((pass + 1)); else echo "FAIL: $1"; fail=$((fail + 1)); fi
}

# row NAME STATUS STDERR COMMAND [CHECK]
# Runs COMMAND (bash, `kd` is the program) in a fresh folder. It must exit
# with STATUS; with 0, stderr must be empty, otherwise one line matching the
# extended regular expression STDERR. No temporary may be left behind (here
# or on the small disk), and CHECK (bash) must hold afterwards.
work=$tmp/work
row() {
    local name=$1 want=$2 pattern=$3 cmd=$4 post=${5:-true}
    kd_row_run "$cmd"
    local status=$? why=()
    [ "$status" -eq "$want" ] || why+=("exit $status, not $want")
    kd_row_end "$name" "$([ "$want" -eq 0 ] && echo 1 || echo 0)" "$pattern" "$post" "$mnt"
}
skip() { echo "SKIP: $1: $2"; skip=$((skip + 1)); }

# An error names the problem in one line and points to the help.
usage='; see kd --help$'
nothing='[ -z "$(ls -A)" ] && [ ! -s "$tmp/out.txt" ]'

# ---- bad command lines: exit 2, the reason and a pointer to the help, nothing written ----
row "missing N"                          2 "--simulate needs a number of games$usage" 'kd --simulate' "$nothing"
row "missing N before another option"    2 "--simulate needs a number of games$usage" 'kd --simulate --json' "$nothing"
row "non-numeric N"                      2 "'ten' is not a number$usage"           'kd --simulate ten --trace t.trace' "$nothing"
row "N below one"                        2 "'0' is out of range \(1 … 2\^63−1\)"   'kd --simulate 0 --trace t.trace' "$nothing"
row "negative N"                         2 "'-5' is out of range \(1 … 2\^63−1\)"  'kd --simulate -5 --trace t.trace' "$nothing"
row "N beyond 2^63-1"                    2 "'9223372036854775808' is out of range" 'kd --simulate 9223372036854775808' "$nothing"
row "trailing garbage in N"              2 "'10x' is not a number"                 'kd --simulate 10x --trace t.trace' "$nothing"
row "N in exponent form"                 2 "'1e3' is not a number"                 'kd --simulate 1e3' "$nothing"
row "unknown option"                     2 "unknown option '--fast'$usage"         'kd --simulate 10 --fast --trace t.trace' "$nothing"
row "negative seed"                      2 "--seed: '-1' is out of range \(0 … 2\^64−1\)" 'kd --simulate 10 --seed -1' "$nothing"
row "seed beyond 2^64-1"                 2 "'18446744073709551616' is out of range" 'kd --simulate 10 --seed 18446744073709551616' "$nothing"
row "trace without a file"               2 "--trace needs a file name$usage"       'kd --simulate 10 --trace' "$nothing"
row "an option where the file goes"      2 "^kd: --trace needs a file name"        'kd --simulate 3 --trace --json' "$nothing"
row "an empty file name"                 2 "--csv needs a file name"               'kd --simulate 3 --csv ""' "$nothing"
row "csv without a file"                 2 "--csv needs a file name"               'kd --simulate 10 --csv' "$nothing"
row "json without simulate"              2 "go with --simulate .*$usage"           'kd --json' "$nothing"
row "plot without simulate"              2 "go with --simulate"                    'kd --plot p.png' "$nothing"
row "speed with simulate"                2 "--speed and --mute go with the window" 'kd --simulate 3 --speed 2' "$nothing"
row "repeated option"                    2 "--seed is given twice$usage"           'kd --simulate 3 --seed 1 --seed 2' "$nothing"
row "repeated switch"                    2 "--json is given twice"                 'kd --simulate 3 --json --json' "$nothing"
row "repeated file option"               2 "--csv is given twice"                  'kd --simulate 3 --csv a.csv --csv b.csv' "$nothing"
row "study of no runs"                   2 "--runs: '0' is out of range"           'kd --simulate 10 --runs 0' "$nothing"
row "study on no threads"                2 "--jobs: '0' is out of range"           'kd --simulate 10 --runs 3 --jobs 0' "$nothing"
row "study with a trace"                 2 "--trace follows one run, not a study of --runs$usage" 'kd --simulate 10 --runs 3 --trace t.trace' "$nothing"
row "jobs without runs"                  2 "--jobs goes with --runs$usage"         'kd --simulate 10 --jobs 2' "$nothing"
row "runs without simulate"              2 "--runs and --jobs go with --simulate"  'kd --runs 3' "$nothing"
row "exact of no games"                  2 "--exact: '0' is out of range \(1 … 1000000\)$usage" 'kd --exact 0' "$nothing"
row "exact beyond a million games"       2 "--exact: '1000001' is out of range"    'kd --exact 1000001' "$nothing"
row "exact with a seed"                  2 "--exact takes only --json, --csv and --plot" 'kd --exact 10 --seed 1' "$nothing"
row "exact with simulate"                2 "--exact goes alone"                    'kd --exact 10 --simulate 10' "$nothing"

# ---- outputs refused before the run: exit 2, which file and why, nothing touched ----
precious='echo precious > keep.trace; '
kept='[ "$(cat keep.trace)" = precious ] && [ "$(ls -A)" = keep.trace ]'
row "missing folder leaves an existing trace as it was" 2 "cannot write '/nonexistent/d/g.csv' \(--csv\): No such file or directory$" \
    "${precious}kd --simulate 10 --trace keep.trace --csv /nonexistent/d/g.csv" "$kept"
row "the same name twice"                2 "--trace 'same.txt' and --csv 'same.txt' are the same file" \
    'kd --simulate 10 --trace same.txt --csv same.txt' '[ -z "$(ls -A)" ]'
row "one new file under two names"       2 "--csv 'p.png' and --plot 'sub/../p.png' are the same file" \
    'mkdir sub; kd --simulate 10 --csv p.png --plot sub/../p.png' '[ "$(ls -A)" = sub ]'
row "two hard links to one file"         2 "are the same file" \
    "${precious}ln keep.trace other.trace; kd --simulate 10 --trace keep.trace --csv other.trace" \
    '[ "$(cat keep.trace)" = precious ]'
row "a link to the other output"         2 "are the same file" \
    "${precious}ln -s keep.trace link.csv; kd --simulate 10 --trace keep.trace --csv link.csv" \
    '[ "$(cat keep.trace)" = precious ] && [ -L link.csv ]'
row "an output that is the stdout file"  2 "--trace 'out.txt' is the file the standard output goes to" \
    'kd --simulate 10 --trace out.txt > out.txt' '[ ! -s out.txt ]'
# /dev/stdout by name is kd's own standard output, written in place: the
# trace, then the board, into the file stdout goes to.
row "the trace to /dev/stdout, stdout a file" 0 "" 'kd --simulate 2 --seed 1 --trace /dev/stdout > o.txt' \
    '[ "$(head -1 o.txt)" = "1500 Timer8" ] && [ "$(tail -1 o.txt)" = "seed 1" ] && [ "$(ls -A)" = o.txt ]'
row "two outputs to the standard output" 2 "--trace '/dev/stdout' and --csv '/dev/fd/1' are the same file" \
    'kd --simulate 2 --trace /dev/stdout --csv /dev/fd/1 > o.txt' '[ ! -s o.txt ]'
# "-" is no file name: the board itself goes to stdout (a file is not made of that name).
row "the csv to -"                       2 "^kd: --csv: '-' is not a file name \(the standard output is /dev/stdout\)$usage" \
    'kd --simulate 2 --csv -' "$nothing"
row "the plot to =-"                     2 "^kd: --plot: '-' is not a file name" 'kd --simulate 2 --plot=-' "$nothing"
# A file its owner made read-only is kept, even from root.
row "a file made read-only by its owner" 2 "cannot write 'ro.csv' \(--csv\): Permission denied$" \
    'echo old > ro.csv; chmod 444 ro.csv; kd --simulate 2 --csv ro.csv' '[ "$(cat ro.csv)" = old ] && [ "$(ls -A)" = ro.csv ]'
# A named pipe nobody reads yet: kd says why it waits, then writes when a reader comes.
row "a pipe with no reader yet"          0 "" \
    'mkfifo f; kd --simulate 3 --csv f 2> note.txt & pid=$!
     for i in {1..600}; do [ -s note.txt ] && break; sleep 0.05; done
     cat f > got.csv; wait $pid' \
    '[ "$(cat note.txt)" = "kd: waiting for a reader of '"'f'"' (--csv)" ] && [ $(wc -l < got.csv) -eq 4 ]'
row "a folder as the plot"               2 "cannot write 'd' \(--plot\): Is a directory$" \
    'mkdir d; kd --simulate 10 --plot d' '[ "$(ls -A)" = d ]'
row "a 300-character file name"          2 "\(--csv\): File name too long$" \
    "kd --simulate 10 --csv $(printf 'x%.0s' {1..300}).csv" '[ -z "$(ls -A)" ]'
row "a symbolic link loop"               2 "\(--trace\): Too many levels of symbolic links$" \
    'ln -s loop loop; kd --simulate 10 --trace loop' '[ "$(ls -A)" = loop ]'
row "a file under a file"                2 "\(--csv\): Not a directory$" \
    "${precious}kd --simulate 10 --csv keep.trace/g.csv" "$kept"
# A closed or full stdout is an output that could not be written (4), in
# every mode, with the reason.
row "a closed standard output"           4 "^kd: cannot write the standard output: Bad file descriptor$" \
    'kd --simulate 10 --csv g.csv >&-' '[ -z "$(ls -A)" ]'
row "a study's closed standard output"   4 "^kd: cannot write the standard output: Bad file descriptor$" \
    'kd --simulate 10 --runs 2 --csv g.csv >&-' '[ -z "$(ls -A)" ]'
row "the law's closed standard output"   4 "^kd: cannot write the standard output: Bad file descriptor$" \
    'kd --exact 10 --csv g.csv >&-' '[ -z "$(ls -A)" ]'
row "the help to a closed stdout"        4 "^kd: cannot write the standard output: Bad file descriptor$" 'kd --help >&-'
row "the help to a full device"          4 "^kd: cannot write the standard output: No space left on device$" \
    'kd --help > /dev/full'
row "the version to a closed stdout"     4 "^kd: cannot write the standard output: Bad file descriptor$" 'kd --version >&-'
if command -v setpriv >/dev/null && [ "$(id -u)" -eq 0 ]; then
    # Root may write anywhere: these run as nobody in folders made for them.
    chmod 755 "$tmp"
    as_nobody='setpriv --reuid=65534 --regid=65534 --clear-groups'
    row "a folder the user may not write"    2 "cannot write 'ro/g.csv' \(--csv\): Permission denied$" \
        "mkdir -m 755 ro; chmod 777 .; $as_nobody $kd --simulate 10 --csv ro/g.csv" '[ -z "$(ls -A ro)" ]'
    row "a folder the user may not read"     2 "cannot write 'locked/in/g.csv' \(--csv\): Permission denied$" \
        "mkdir -p locked/in; chmod 700 locked; chmod 777 .; $as_nobody $kd --simulate 10 --csv locked/in/g.csv" \
        '[ -z "$(ls -A locked/in)" ]'
    row "a file its owner made read-only"    2 "cannot write 'keep.trace' \(--trace\): Permission denied$" \
        "chmod 777 .; ${precious}chmod 444 keep.trace; chown 65534 keep.trace; $as_nobody $kd --simulate 10 --trace keep.trace" \
        "$kept"
else
    skip "permission rows" "need root and setpriv to run as another user"
fi

# ---- write failures: exit 4, the system's reason, nothing replaced, no temporaries ----
full="No space left on device$"
row "csv to a full device"               4 "cannot write '/dev/full' \(--csv\): $full" 'kd --simulate 50 --csv /dev/full' "$nothing"
row "trace to a full device"             4 "cannot write '/dev/full' \(--trace\): $full" 'kd --simulate 50 --trace /dev/full' "$nothing"
row "the board to a full device"         4 "cannot write the standard output: $full" 'kd --simulate 50 > /dev/full'
row "the JSON to a full device keeps the csv's old file" 4 "cannot write the standard output: $full" \
    'echo old > g.csv; kd --simulate 50 --json --csv g.csv > /dev/full' '[ "$(cat g.csv)" = old ] && [ "$(ls -A)" = g.csv ]'
row "a plot to a full device leaves no csv" 4 "cannot write '/dev/full' \(--plot\): $full" \
    'kd --simulate 50 --csv g.csv --plot /dev/full' '[ -z "$(ls -A)" ]'
mkdir -p "$mnt"
if mount -t tmpfs -o size=1m kd-test "$mnt" 2>/dev/null; then
    echo precious > "$mnt/keep.csv"
    row "csv on a full 1 MB disk"            4 "cannot write '$mnt/keep.csv' \(--csv\): $full" \
        "kd --simulate 60000 --json --csv $mnt/keep.csv" \
        '[ "$(cat '"$mnt"'/keep.csv)" = precious ] && [ "$(ls -A '"$mnt"')" = keep.csv ] && [ ! -s "$tmp/out.txt" ]'
    cat /dev/zero > "$mnt/filler" 2>/dev/null  # until the disk is full
    row "a plot on a nearly full disk"       4 "cannot write '$mnt/p.png' \(--plot\): $full" \
        "kd --simulate 2000 --csv g.csv --plot $mnt/p.png" \
        '[ -z "$(ls -A)" ] && [ ! -e '"$mnt"'/p.png ]'
    umount "$mnt"
else
    skip "full-disk rows" "cannot mount a 1 MB tmpfs here (needs root)"
fi

# ---- the plot: never needs a display; one game; any bytes as its name ----
decodes='[ "$("$image_check" q.png)" = "1200 960" ]'
row "plot with QT_QPA_PLATFORM=xcb and no display"     0 "" 'env -u DISPLAY QT_QPA_PLATFORM=xcb "$kd" --simulate 1000 --plot q.png >/dev/null' "$decodes"
row "plot with QT_QPA_PLATFORM=wayland and no display" 0 "" 'env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=wayland "$kd" --simulate 1000 --plot q.png >/dev/null' "$decodes"
row "a one-game plot draws its point"    0 "" 'kd --simulate 1 --plot q.png >/dev/null' \
    '[ "$("$image_check" q.png red)" -gt 10 ]'
row "a file name that is not UTF-8"      0 "" 'kd --simulate 10 --plot $'"'"'\xff\xfe.png'"'"' >/dev/null' \
    '[ "$(ls -A | od -An -tx1 | tr -d " \n")" = "fffe2e706e670a" ]'

# ---- the window without a display names what it tried ----
row "only WAYLAND_DISPLAY, its compositor gone" 1 \
    "^kd: cannot open the display: tried (Wayland display 'wayland-gone' \(No such file or directory\), )?X11 \(DISPLAY is not set\)$" \
    'env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=wayland-gone XDG_RUNTIME_DIR="$work" "$kd"' "$nothing"

# ---- files that are written: modes, pipes, links ----
row "a new file gets the usual mode"     0 "" 'umask 027; kd --simulate 10 --csv g.csv >/dev/null' '[ "$(stat -c %a g.csv)" = 640 ]'
row "a replaced file keeps its mode"     0 "" 'echo old > g.csv; chmod 604 g.csv; kd --simulate 10 --csv g.csv >/dev/null' \
    '[ "$(stat -c %a g.csv)" = 604 ] && [ "$(wc -l < g.csv)" -eq 11 ]'
row "a link is followed, not replaced"   0 "" 'echo old > real.csv; ln -s real.csv link.csv; kd --simulate 10 --csv link.csv >/dev/null' \
    '[ -L link.csv ] && [ "$(wc -l < real.csv)" -eq 11 ]'
row "a link to a file still to be made"  0 "" 'mkdir d; ln -s d/new.csv link.csv; kd --simulate 10 --csv link.csv >/dev/null' \
    '[ -L link.csv ] && [ "$(wc -l < d/new.csv)" -eq 11 ]'
row "trace and board into one pipe"      0 "" 'kd --simulate 10 --seed 7 --trace /dev/stdout | cat > both.txt' \
    '[ "$(head -1 both.txt)" = "1500 Timer8" ] && grep -q "^seed 7$" both.txt'
row "a reader that closes the pipe"      0 "" \
    'kd --simulate 1000000 --trace /dev/stdout --csv g.csv | head -1 > first.txt; [ "${PIPESTATUS[0]}" -eq 141 ]' \
    '[ -s first.txt ] && [ ! -e g.csv ]'
row "exact: a law to a full device"      4 "cannot write '/dev/full' \(--csv\): $full" 'kd --exact 50 --csv /dev/full' "$nothing"
row "exact: csv and plot"                0 "" 'kd --exact 100 --csv e.csv --plot q.png > e.txt' \
    "$decodes"' && [ "$(head -1 e.csv)" = law,value,probability,cdf ] &&
     awk -F, '"'"'NR > 1 { s[$1] += $3; last[$1] = $4 } END { for (k in s) if (s[k] < 1 - 1e-9 || s[k] > 1 + 1e-9 || last[k] < 1 - 1e-9) exit 1; exit length(s) != 11 }'"'"' e.csv &&
     grep -q "^ahead at the end: 46.5053 % of days$" e.txt'
row "help"                               0 "" 'kd --help > help.txt' \
    'head -1 help.txt | grep -q "^usage: kd" && grep -q "^exit status:" help.txt && grep -q "^  4 " help.txt'

# ---- interruptions: the signal's status, no temporaries, existing files as they were ----
# Each run is started as from a terminal: a script's background job has
# SIGINT ignored, and kd leaves a signal ignored at start ignored ($live).
live='env --default-signal=INT'
# Waits (without a fixed sleep) until the run has written part of its CSV.
interrupt() {  # signal
    echo "echo precious > big.csv; $live \"\$kd\" --simulate 100000000 --csv big.csv & pid=\$!;
          for i in {1..600}; do [ -n \"\$(find . -name '.big.csv.kd-*' -size +100k)\" ] && break; sleep 0.05; done;
          kill -$1 \$pid; wait \$pid"
}
row "SIGTERM during a long run"          143 "^kd: interrupted$" "$(interrupt TERM)" \
    '[ "$(cat big.csv)" = precious ] && [ "$(ls -A)" = big.csv ]'
row "SIGINT during a long run"           130 "^kd: interrupted$" "$(interrupt INT)" \
    '[ "$(cat big.csv)" = precious ] && [ "$(ls -A)" = big.csv ]'

row "SIGINT while the exact law is worked out" 130 "^kd: interrupted$" \
    "echo precious > e.csv; $live \"\$kd\" --exact 1000000 --csv e.csv & pid=\$!;
     for i in {1..600}; do [ -n \"\$(find . -name '.e.csv.kd-*')\" ] && break; sleep 0.05; done;
     kill -INT \$pid; wait \$pid" \
    '[ "$(cat e.csv)" = precious ] && [ "$(ls -A)" = e.csv ]'

# ---- the reports ----
# The per-game CSV adds up to the board of the same run; the plot decodes.
"$kd" --simulate 5000 --seed 4 --json --csv "$tmp/g.csv" --plot "$tmp/p.png" > "$tmp/c.json"
check "csv run" $?
json() { grep -o "\"$1\":-\?[0-9]*" "$tmp/c.json" | cut -d: -f2; }
sums=$(awk -F, 'NR > 1 {
        games++; reach += $3; pcmode += ($2 == "probability-change")
        pc += ($6 == "probability-change"); ord += ($6 == "ordinary"); relot += $7
        if ($5 == "hit")  { if ($4 ~ /^(normal|revival)$/) nh++; else if ($4 ~ /^super/) sh++; else gh++ }
        if ($5 == "miss") { if ($4 == "normal") nm++; else if ($4 == "super") sm++; else gm++ }
        points = $8 }
      END { printf "%d %d %d %d %d %d %d %d %d %d %d %d %d", games, reach, pcmode, pc, ord, relot, nh, nm, sh, sm, gh, gm, points }' "$tmp/g.csv")
board="$(json total_spins) $(json reaches) $(json pc_mode_games) $(json pc_hits) $(json ordinary_hits) $(json relotteries) $(json normal_hits) $(json normal_misses) $(json super_hits) $(json super_misses) $(json group_hits) $(json group_misses) $(json points)"
[ "$sums" = "$board" ]
check "csv sums ($sums) equal the board ($board)" $?
notices=$(awk -F, 'NR > 1 { lamp += $10; ring += ($9 == "premium-ring")
                         if ($9 == "mini-characters" && $4 !~ /^group/) odd++ }
                END { printf "%d %d %d", lamp, ring, odd }' "$tmp/g.csv")
[ "$notices" = "$(json premium_lamp) $(json premium_ring) 0" ]
check "csv notices ($notices) equal the board's premium rows, mini-characters only in group reaches" $?
# Each game starts where the one before ended, the first at 1,500 ms, the
# last ends at the run's virtual time; a game without a reach lasts 4,800 ms
# in normal mode and 3,700 ms in probability-change mode.
times=$(awk -F, 'NR == 2 && $11 != 1500 { bad++ }
        NR > 2 && $11 != end { bad++ }
        NR > 1 { end = $11 + $12
                 if ($3 == 0 && $2 == "normal" && $12 != 4800) bad++
                 if ($3 == 0 && $2 == "probability-change" && $12 != 3700) bad++ }
        END { printf "%d %d", bad, end }' "$tmp/g.csv")
[ "$times" = "0 $(json virtual_ms)" ]
check "csv times: games follow one another and end at the run's virtual time ($times)" $?
# A day of one hour: every game starts before the hour, the next one would
# start at it or after.
"$kd" --hours 1 --seed 4 --json --csv "$tmp/h.csv" > "$tmp/h.json"
hour=$(awk -F, 'END { print ($11 < 3600000) }' "$tmp/h.csv")
next=$(grep -o '"virtual_ms":[0-9]*' "$tmp/h.json" | cut -d: -f2)
[ "$hour" = 1 ] && [ "$next" -ge 3600000 ] && [ "$(awk -F, 'END { print $11 + $12 }' "$tmp/h.csv")" = "$next" ]
check "--hours 1: the last game starts before the hour, the next at $next ms" $?
[ "$(head -1 "$tmp/g.csv")" = "game,mode,reach,performance,result,jackpot,relottery,points,notice,premium_lamp,start_ms,duration_ms" ]
check "csv header" $?
[ "$("$image_check" "$tmp/p.png")" = "1200 960" ]
check "plot decodes as a 1200 x 960 PNG" $?

# The JSON report carries every key, and a seed gives the same run again.
"$kd" --simulate 1000 --seed 1 --json > "$tmp/a.json"
check "json exit status" $?
for f in "$tmp/a.json" "$tmp/c.json"; do python3 -m json.tool "$f" >/dev/null; ok=$?; check "$(basename "$f") parses as JSON" $ok; done
for key in points total_spins spins_since_jackpot pc_hits relotteries ordinary_hits normal_hits \
           normal_misses super_hits super_misses group_hits group_misses premium_lamp premium_ring \
           virtual_ms reaches pc_mode_games seed wall_ms; do
    grep -q "\"$key\":-\?[0-9]" "$tmp/a.json"
    check "json key $key" $?
done
grep -q '"total_spins":1000,' "$tmp/a.json"; check "1000 games played" $?
"$kd" --simulate 1000 --seed 1 --json > "$tmp/b.json"
diff <(sed 's/"wall_ms":[0-9]*//' "$tmp/a.json") <(sed 's/"wall_ms":[0-9]*//' "$tmp/b.json") >/dev/null
check "same seed, same run" $?

# Text that reaches the JSON stays valid JSON: the record's file name, from a
# data folder whose name holds a quote, a backslash, a newline, a tab and a
# byte that is not UTF-8 (written as the replacement character), read back
# as the same name.
odd=$tmp/$'say "hi"\\ two\nlines\tand \xff'
mkdir -p "$odd"
XDG_DATA_HOME=$odd "$kd" --days --json > "$tmp/days.json"
check "days json exit status" $?
python3 -c '
import json, sys
got = json.load(open(sys.argv[1], encoding="utf-8"))["file"]
want = sys.argv[2].encode("utf-8", "surrogateescape").decode("utf-8", "replace") + "/kd/days.sqlite"
sys.exit(0 if got == want else "file is %r, not %r" % (got, want))' "$tmp/days.json" "$odd"
check "an odd file name stays valid JSON and reads back" $?

# The reference traces: any change of timing or order shows here. Seed 271's
# first 200 games tick every one of the 51 stages, so no chain goes unseen.
for seed in 7 271; do
    "$kd" --simulate 200 --seed $seed --trace "$tmp/seed$seed.trace" >/dev/null
    if ! cmp -s "$tmp/seed$seed.trace" <(gzip -dc "$data/seed$seed.trace.gz"); then
        echo "FAIL: trace differs from tests/data/seed$seed.trace.gz (regenerate with tools/regen-trace.sh if on purpose):"
        diff <(gzip -dc "$data/seed$seed.trace.gz") "$tmp/seed$seed.trace" | head -10
        fail=$((fail + 1))
    else
        pass=$((pass + 1))
    fi
done
[ "$(gzip -dc "$data/seed271.trace.gz" | cut -d' ' -f2 | sort -u | wc -l)" = 51 ]
check "seed 271's reference trace ticks all 51 stages" $?

# ---- studies ----
# The number of threads changes nothing; run i is the single run with the
# seed in its CSV row; the plot decodes.
json_of() { grep -o "\"$2\":-\?[0-9]*" "$1" | cut -d: -f2; }
for j in 1 2 3; do
    "$kd" --simulate 400 --runs 9 --jobs $j --seed 5 --csv "$tmp/s$j.csv" > "$tmp/s$j.txt"
    check "study exit status, $j threads" $?
done
cmp -s "$tmp/s1.txt" "$tmp/s2.txt" && cmp -s "$tmp/s1.txt" "$tmp/s3.txt" \
    && cmp -s "$tmp/s1.csv" "$tmp/s2.csv" && cmp -s "$tmp/s1.csv" "$tmp/s3.csv"
check "study output and csv the same on 1, 2 and 3 threads" $?
[ "$(wc -l < "$tmp/s1.csv")" -eq 10 ]; check "study csv: a header and one row per run" $?
IFS=, read -r run seed points jackpots pc_jackpots _ < <(sed -n 4p "$tmp/s1.csv")
"$kd" --simulate 400 --seed "$seed" --json > "$tmp/one.json"
single="$(json_of "$tmp/one.json" points) $(( $(json_of "$tmp/one.json" pc_hits) + $(json_of "$tmp/one.json" ordinary_hits) )) $(json_of "$tmp/one.json" pc_hits)"
[ "$run" = 3 ] && [ "$single" = "$points $jackpots $pc_jackpots" ]
check "study run $run ($points $jackpots $pc_jackpots) equals kd --simulate 400 --seed $seed ($single)" $?
"$kd" --simulate 300 --runs 50 --seed 3 --json --plot "$tmp/s.png" > "$tmp/s.json"
check "study json and plot" $?
python3 -m json.tool "$tmp/s.json" >/dev/null; check "the study's JSON parses as JSON" $?
grep -q '"partial":false' "$tmp/s.json" && grep -q '"exact_final_points":{"mean":' "$tmp/s.json"
check "study json: complete, with the exact figures" $?
[ "$("$image_check" "$tmp/s.png")" = "1200 960" ]; check "study plot decodes as a 1200 x 960 PNG" $?

# Ctrl-C: the runs that finished, marked partial, exit 130; the CSV has those rows.
# SIGINT goes once the study has opened its files (and so taken over Ctrl-C)
# and has had a second to finish some runs: a signal at a fixed time after
# the start could come before, on a loaded machine.
$live "$kd" --simulate 3000 --runs 100000 --jobs 2 --seed 1 --csv "$tmp/p.csv" > "$tmp/p.txt" 2>"$tmp/p.err" &
pid=$!
for _ in {1..600}; do [ -n "$(find "$tmp" -name '.p.csv.kd-*')" ] && break; sleep 0.05; done
sleep 1
kill -INT "$pid"
wait "$pid"
status=$?
done_runs=$(sed -n 's/^PARTIAL: interrupted after \([0-9]*\) of 100000 runs$/\1/p' "$tmp/p.txt")
[ "$status" -eq 130 ] && [ -n "$done_runs" ] && [ "$(($(wc -l < "$tmp/p.csv") - 1))" -eq "$done_runs" ] \
    && grep -q "^study: $done_runs runs of 3000 games" "$tmp/p.txt" && [ ! -s "$tmp/p.err" ] \
    && grep -q "the exact law.s (not worked out: the study was interrupted)" "$tmp/p.txt"
check "study stopped by SIGINT: status $status, $done_runs runs reported" $?

# ---- studies that cannot be, or stop early ----
# Runs that cannot fit in memory are refused up front, never aborted.
row "a study too big for memory"         2 "^kd: --runs 1000000000000 would keep [0-9.]+ GB of figures in memory, more than the [0-9.]+ GB free for it$usage" \
    'kd --simulate 10 --runs 1000000000000 --csv s.csv' "$nothing"
# Stopped before any run finished: no invented figures. Games of 10^9 take an
# hour, so none finishes; the exact moments take no O(N) loop, so the
# interrupted study ends at once. SIGINT goes once the files are open.
stop_study() {  # output file, kd arguments
    local out=$1
    shift
    echo "$live \"\$kd\" $* --csv s.csv > $out & pid=\$!;
          for i in {1..600}; do [ -n \"\$(find . -name '.s.csv.kd-*')\" ] && break; sleep 0.05; done;
          kill -INT \$pid; wait \$pid; s=\$?; echo >&2 \"status \$s\"; exit \$s"
}
none_json='grep -q "\"runs_done\":0,\"partial\":true" out.json && grep -q "\"final_points\":null" out.json &&
           grep -q "\"ahead_share\":null" out.json && grep -q "\"exact\":null" out.json &&
           grep -q "\"exact_final_points\":{\"mean\":[0-9]" out.json && [ "$(cat s.csv | wc -l)" -eq 1 ]'
row "no run finished: nulls in the JSON" 130 "^status 130$" "$(stop_study out.json --simulate 1000000000 --runs 2 --jobs 2 --json)" \
    "$none_json"
row "no run finished: said in the text"  130 "^status 130$" "$(stop_study out.txt --simulate 1000000000 --runs 2 --jobs 2)" \
    'grep -q "^no runs finished$" out.txt && ! grep -q "^final points  " out.txt'
# A second Ctrl-C ends a study at once. After the first the study writes what
# finished, and its standard output is a pipe kept full that nobody reads, so
# it waits there with its CSV not yet in place; the second ends it: the
# temporary goes, the existing file stays as it was.
row "a second SIGINT ends the study at once" 130 "^kd: interrupted$" '
    mkfifo out.fifo && exec 3<>out.fifo && head -c 65536 /dev/zero >&3 && echo precious > s.csv
    '"$live"' "$kd" --simulate 1000000000 --runs 2 --jobs 2 --csv s.csv > out.fifo & pid=$!
    for i in {1..600}; do [ -n "$(find . -name ".s.csv.kd-*")" ] && break; sleep 0.05; done
    kill -INT $pid
    for i in {1..600}; do case $(cat /proc/$pid/wchan) in *pipe_write) break ;; esac; sleep 0.05; done
    kill -INT $pid; wait $pid; s=$?; exec 3>&-; rm out.fifo; exit $s' \
    '[ "$(cat s.csv)" = precious ] && [ "$(ls -A)" = s.csv ]'
row "one run has no sd"                  0 "" 'kd --simulate 100 --runs 1 --seed 2 --json > out.json' \
    'grep -q "\"final_points\":{\"mean\":[-0-9.]*,\"sd\":null," out.json'
row "a study of 10 games shows the exact law beside the runs" 0 "" 'kd --simulate 10 --runs 40 --seed 2 --json > out.json' \
    'grep -q "\"exact\":{\"games\":10,\"ahead\":0\.[0-9]*,\"behind\":0\.[0-9]*,\"final_points\":{\"mean\":" out.json &&
     grep -q "\"pc_jackpots\":{\"mean\":[0-9.e-]*,\"sd\":[0-9.e-]*,\"q1\":0," out.json'
# The streaks and spells are judged against their laws, which hold for any
# day, a day of hours too; the first hits against the day's law where it is.
streak_json='import json, sys
d = json.load(open(sys.argv[1]))
hours = sys.argv[2] == "hours"
for k in ("streak", "between"):
    f = d[k]
    assert f["count"] > 0 and f["se"]["mean"] > 0 and f["z"]["q50"] is not None and f["judged"]["q99"], k
assert "count" not in d["first_hits"]
assert (d["first_hits"]["z"]["mean"] is None) == hours and (d["exact"] is None) == hours
if not hours:
    assert 0.48 < d["exact"]["streak"]["continuation"] < 0.49 and d["exact"]["first_hits"]["mean"] > 0'
row "a study judges its streaks, spells and first hits"   0 "" 'kd --simulate 3000 --runs 40 --seed 4 --json > out.json' \
    "python3 -c '$streak_json' out.json games"
row "a study of hours judges its streaks and spells too"   0 "" 'kd --hours 2 --runs 12 --seed 4 --json > out.json' \
    "python3 -c '$streak_json' out.json hours"
row "a study prints its streaks and spells beside their laws" 0 "" 'kd --simulate 3000 --runs 40 --seed 4 > out.txt' \
    'grep -Eq "^streaks: [0-9]+ begun by the runs. first hits \(jackpots each\); spins between: [0-9]+ spells" out.txt &&
     for c in "first hits" "streak" "spins between"; do
         grep -A2 "^$c  " out.txt | sed -n 2p | grep -q "^  exact  " &&
         grep -A2 "^$c  " out.txt | sed -n 3p | grep -q "^  standard error  " || exit 1
     done'

echo "$pass passed, $fail failed, $skip skipped"
[ "$fail" -eq 0 ]
