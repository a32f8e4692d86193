#!/usr/bin/env bash
# The kd binary's command line: bad arguments, the JSON report, the committed
# reference trace, the CSV and the plot. Usage: cli_test.sh KD DATA_DIR IMAGE_CHECK
set -uo pipefail
kd=$(realpath "$1")
data=$(realpath "$2")
image_check=$(realpath "$3")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
pass=0
check() {  # name, condition result
    if [ "$2" -eq 0 ]; then pass=$((pass + 1)); else echo "FAIL: $1"; fail=$((fail + 1)); fi
}

# Bad command lines: one line on stderr naming the usage, exit 2, nothing on stdout, no file.
while IFS='|' read -r name args; do
    (cd "$tmp" && eval "\"$kd\" $args" >out.txt 2>err.txt)
    status=$?
    lines=$(wc -l < "$tmp/err.txt")
    [ "$status" -eq 2 ] && [ "$lines" -eq 1 ] && grep -q "usage: kd" "$tmp/err.txt" && [ ! -s "$tmp/out.txt" ] \
        && [ ! -e "$tmp/t.trace" ]
    ok=$?
    check "bad arguments: $name (status $status, $lines lines: $(cat "$tmp/err.txt"))" $ok
    rm -f "$tmp/out.txt" "$tmp/err.txt"
done <<'TABLE'
missing N|--simulate
missing N before another option|--simulate --json
non-numeric N|--simulate ten --trace t.trace
N below one|--simulate 0 --trace t.trace
negative N|--simulate -5 --trace t.trace
trailing garbage in N|--simulate 10x --trace t.trace
unknown option|--simulate 10 --fast --trace t.trace
bad seed|--simulate 10 --seed -1 --trace t.trace
trace without a file|--simulate 10 --trace
unwritable trace file|--simulate 10 --trace /nonexistent/dir/t.trace
json without simulate|--json
csv without a file|--simulate 10 --csv
plot without simulate|--plot p.png
unwritable csv file|--simulate 10 --csv /nonexistent/dir/g.csv --trace t.trace
TABLE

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
[ "$(head -1 "$tmp/g.csv")" = "game,mode,reach,performance,result,jackpot,relottery,points" ]
check "csv header" $?
[ "$("$image_check" "$tmp/p.png")" = "1200 960" ]
check "plot decodes as a 1200 x 960 PNG" $?

# The JSON report carries every key, and a seed gives the same run again.
"$kd" --simulate 1000 --seed 1 --json > "$tmp/a.json"
check "json exit status" $?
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

# The reference trace: any change of timing or order shows here.
"$kd" --simulate 200 --seed 7 --trace "$tmp/seed7.trace" >/dev/null
if ! cmp -s "$tmp/seed7.trace" <(gzip -dc "$data/seed7.trace.gz"); then
    echo "FAIL: trace differs from tests/data/seed7.trace.gz (regenerate with tools/regen-trace.sh if on purpose):"
    diff <(gzip -dc "$data/seed7.trace.gz") "$tmp/seed7.trace" | head -10
    fail=$((fail + 1))
else
    pass=$((pass + 1))
fi

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
