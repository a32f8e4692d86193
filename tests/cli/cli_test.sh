#!/usr/bin/env bash
# The kd binary's command line: bad arguments, the JSON report, the committed
# reference trace. Usage: cli_test.sh KD DATA_DIR
set -uo pipefail
kd=$1
data=$2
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
    check "bad arguments: $name (status $status, $lines lines: $(cat "$tmp/err.txt"))" $?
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
TABLE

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
