#!/usr/bin/env bash
# The program at the edges of its surroundings: too little memory or too few
# threads (ulimit -v), signals that were ignored when it started (nohup, a
# script's background job) and the same signals when they were not.
# Each case: the status it must end with (one of a set where the machine
# decides how far it gets), one line on stderr when it fails, no temporary
# left, no hang (a timeout per run).
# Usage: edges_test.sh KD IMAGE_CHECK   (KD_SANITIZED=1: the ulimit cases are
# skipped, as the sanitizers reserve more address space than any limit)
set -uo pipefail
source "$(dirname "$0")/../support/rows.sh"
kd=$(realpath "$1")
image_check=$(realpath "$2")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
pass=0 fail=0 skip=0
work=$tmp/work

# case NAME STATUSES STDERR COMMAND [CHECK]: as cli_test.sh's rows, but the
# status may be any of STATUSES (space-separated), and the run is killed
# after 120 s (status 124: a hang).
case_() {
    local name=$1 want=$2 pattern=$3 cmd=$4 post=${5:-true}
    kd_row_run "$cmd"
    local status=$? why=()
    # The sanitizer's runtime warns when a thread it did not start (the
    # signal's) ends the program: its words, not kd's.
    [ "${KD_SANITIZED:-0}" = 1 ] &&
        sed -Ei 's/==[0-9]+==WARNING: ASan is ignoring requested __asan_handle_no_return.*issues\/189 ?//' "$tmp/err.txt"
    [[ " $want " == *" $status "* ]] || why+=("exit $status, not one of $want")
    # Done, or ended quietly by a closed pipe: nothing on stderr.
    kd_row_end "$name" "$([ "$status" -eq 0 ] || [ "$status" -eq 141 ] && echo 1 || echo 0)" "$pattern" "$post"
}

# ---- out of memory or threads: a documented status, one line, no temporary, no hang ----
# Below about 96 MB the dynamic loader cannot map the toolkit's libraries
# and kd never starts; these limits are above that.
if [ "${KD_SANITIZED:-0}" = 1 ]; then
    echo "SKIP: ulimit -v cases under the sanitizers"
    skip=$((skip + 1))
else
    limited() {  # KB, then kd's arguments
        local kb=$1
        shift
        echo "(ulimit -v $kb; exec timeout 120 \"\$kd\" $*)"
    }
    while IFS='@' read -r name kb statuses pattern args check; do
        [ -z "$name" ] && continue
        case_ "$name" "$statuses" "$pattern" "$(limited "$kb" "$args")" "${check:-true}"
    done <<'TABLE'
study of 200 runs at 200 MB: threads as the system gives them@200000@0@@--simulate 3000 --runs 200 --seed 1 --csv s.csv@[ $(wc -l < s.csv) -eq 201 ]
1024 threads asked for under 4 GB: fewer, same runs@4000000@0@@--simulate 10 --runs 5000 --jobs 1024 --seed 1 --csv s.csv@[ $(wc -l < s.csv) -eq 5001 ]
a study too big for what is free under 4 GB: refused at once@4000000@2@^kd: --runs 30000000 would keep [0-9.]+ GB of figures in memory, more than the [0-9.]+ GB free for it; see kd --help$@--simulate 1 --runs 30000000 --csv s.csv@[ ! -e s.csv ]
plot at 300 MB: painted (the painter's pool has its thread)@300000@0@@--simulate 100000 --seed 1 --plot p.png@[ "$("$image_check" p.png)" = "1200 960" ]
plot at 100 MB: one line, nothing written@100000@4 5@^kd: (--plot: the plot could not be drawn: .+|out of memory.*)$@--simulate 100000 --seed 1 --plot p.png@[ ! -e p.png ]
plot of a million games at 175 MB: one line or the picture@175000@0 4 5@^kd: (--plot: the plot could not be drawn: .+|out of memory.*)$@--simulate 1000000 --seed 1 --plot p.png@[ ! -e p.png ] || [ "$("$image_check" p.png)" = "1200 960" ]
exact plot at 100 MB: one line, nothing written@100000@4 5@^kd: (--plot: the plot could not be drawn: .+|out of memory.*)$@--exact 3000 --plot p.png@[ ! -e p.png ]
exact plot at 120 MB: one line or the picture@120000@0 4 5@^kd: (--plot: the plot could not be drawn: .+|out of memory.*)$@--exact 3000 --plot p.png@[ ! -e p.png ] || [ "$("$image_check" p.png)" = "1200 960" ]
study plot at 130 MB: one line or the picture@130000@0 4 5@^kd: (--plot: the plot could not be drawn: .+|out of memory.*)$@--simulate 100 --runs 2000 --plot p.png@[ ! -e p.png ] || [ "$("$image_check" p.png)" = "1200 960" ]
TABLE
fi

# ---- signals ignored at start stay ignored; the same signals not ignored end the run ----
# Each run has opened its output (its temporary exists) before the first
# signal; a second, SIGTERM, then ends it. Signals pending together are
# taken lowest number first, so a SIGHUP (1) or SIGINT (2) that was not
# ignored would end the run before the SIGTERM (15): the status tells which.
# (A study's threads may take the two at once, in either order: there
# either status shows the second one ended it at once.)
signalled() {  # env arguments, signal, kd arguments
    local envargs=$1 sig=$2
    shift 2
    echo "env $envargs \"\$kd\" $* > /dev/null 2> \"\$tmp/k.err\" & pid=\$!;
          for i in {1..600}; do [ -n \"\$(find . -name '.*.kd-*')\" ] && break; sleep 0.05; done;
          kill -$sig \$pid; kill -TERM \$pid; wait \$pid 2>/dev/null; s=\$?;
          echo >&2 \"status \$s: \$(tr '\\n' ' ' < \"\$tmp/k.err\")\"; exit \$s"
}
# LINE: what kd said, after the status; LEFT: what is in the folder after.
while IFS='@' read -r name envargs sig status line left args; do
    [ -z "$name" ] && continue
    case_ "$name" "$status" "^status [0-9]+: $line" "$(signalled "$envargs" "$sig" "$args")" "[ \"\$(ls -A)\" = \"$left\" ]"
done <<'TABLE'
nohup: SIGHUP ignored at start does not end a run@--ignore-signal=HUP@HUP@143@kd: interrupted $@@--simulate 100000000 --trace t.txt
SIGHUP not ignored ends the run@--default-signal=HUP@HUP@129@kd: interrupted $@@--simulate 100000000 --trace t.txt
a script's background job: SIGINT ignored at start does not end a run@--ignore-signal=INT@INT@143@kd: interrupted $@@--simulate 100000000 --csv c.csv
SIGINT not ignored ends the run@--default-signal=INT@INT@130@kd: interrupted $@@--simulate 100000000 --csv c.csv
SIGINT ignored at start does not stop a study; SIGTERM stops it, named in its status@--ignore-signal=INT@INT@143@$@s.csv@--simulate 1000000000 --runs 2 --jobs 2 --csv s.csv
SIGHUP not ignored stops a study, and the SIGTERM after it ends it at once@--default-signal=HUP@HUP@129 143@kd: interrupted $@@--simulate 1000000000 --runs 2 --jobs 2 --csv s.csv
SIGHUP ignored at start does not end the exact law@--ignore-signal=HUP@HUP@143@kd: interrupted $@@--exact 1000000 --csv e.csv
TABLE

# A study stopped by one signal writes what finished and ends with that signal's status.
case_ "a study stopped by SIGHUP alone ends with 129" 129 "^status 129: $" \
    "$(signalled --default-signal=HUP HUP --simulate 1000000000 --runs 2 --jobs 2 --csv s.csv | sed 's/kill -TERM \$pid; //')" \
    '[ "$(cat s.csv)" = run,seed,final_points,jackpots,pc_jackpots,deepest_fall,longest_drought ]'

# A broken pipe with SIGPIPE ignored at start: the same quiet end, status 141.
case_ "SIGPIPE ignored at start: a closed pipe still ends quietly with 141" 141 "" \
    'env --ignore-signal=PIPE "$kd" --simulate 100000000 --trace /dev/stdout | head -c 1 > /dev/null; exit ${PIPESTATUS[0]}' \
    true

echo "$pass passed, $fail failed, $skip skipped"
[ "$fail" -eq 0 ]
