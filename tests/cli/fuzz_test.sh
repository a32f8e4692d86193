#!/usr/bin/env bash
# Random command lines from the option table (fuzz_lines, seeded), each run
# in a fresh folder holding files that must survive. Every line must end
# with a documented status, within its timeout; say one line on stderr when
# refused or failed (nothing when done, or ended quietly by a closed pipe);
# leave no temporary; and, unless it succeeded, leave every existing file as
# it was. The window has no display here (status 1, one line), and the clip
# maker is not beside this copy of kd (status 2, one line), so no line opens
# a window or renders a clip.
# Usage: fuzz_test.sh KD FUZZ_LINES [SEED] [COUNT]
set -uo pipefail
kd_src=$(realpath "$1")
lines_bin=$(realpath "$2")
seed=${3:-20261219}
count=${4:-300}
per_run=${KD_FUZZ_TIMEOUT:-60}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/bin" && cp "$kd_src" "$tmp/bin/kd"
kd=$tmp/bin/kd
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# The folder each line starts in: files that must survive a failed run, a
# folder, a link, a loop.
fixture=$tmp/fixture
mkdir -p "$fixture/dir" && cd "$fixture" || exit 1
echo precious > keep.csv && printf 'not a png' > keep.png && echo inside > dir/inside.txt
ln -s keep.csv link.csv && ln -s loop loop
snapshot() { find . -path ./dir/inside.txt -o -name 'keep.*' -o -name inside.txt | sort | xargs -d '\n' md5sum 2>/dev/null; }
before=$(snapshot)
cd "$tmp" || exit 1

"$lines_bin" "$seed" "$count" > "$tmp/lines" || { echo "FAIL: fuzz_lines"; exit 1; }
documented=" $(head -1 "$tmp/lines") "
pass=0 fail=0
n=0
declare -A seen
while IFS= read -r -d $'\x1e' line; do
    n=$((n + 1))
    IFS=$'\x1f' read -r -d '' -a words < <(printf '%s\0' "$line")
    [ -z "$line" ] && words=()
    rm -rf "$tmp/work" && cp -a "$fixture" "$tmp/work"
    (cd "$tmp/work" && exec timeout -k 5 "$per_run" "$kd" "${words[@]}") > "$tmp/out" 2> "$tmp/err" < /dev/null
    status=$?
    seen[$status]=$((${seen[$status]:-0} + 1))
    why=()
    [[ "$documented" == *" $status "* ]] || why+=("status $status is not documented (${documented# })")
    [ "$status" -eq 124 ] && why+=("no end within ${per_run} s")
    err_lines=$(wc -l < "$tmp/err")
    if [ "$status" -eq 0 ] || [ "$status" -eq 141 ]; then
        [ "$err_lines" -eq 0 ] || why+=("stderr not empty")
    else
        [ "$err_lines" -eq 1 ] || why+=("$err_lines lines on stderr")
        grep -q '^kd: ' "$tmp/err" || why+=("the line is not kd's")
    fi
    left=$(find "$tmp/work" -name '.*.kd-*' | head -3)
    [ -z "$left" ] || why+=("temporaries left: $left")
    if [ "$status" -ne 0 ]; then
        [ "$(cd "$tmp/work" && snapshot)" = "$before" ] || why+=("an existing file was changed")
    fi
    if [ ${#why[@]} -eq 0 ]; then
        pass=$((pass + 1))
    else
        fail=$((fail + 1))
        printf 'FAIL: line %d: kd' "$n"
        printf ' %q' "${words[@]}"
        printf ': %s\n' "${why[*]}"
        sed 's/^/    stderr: /' "$tmp/err" | head -5
    fi
done < <(tail -n +2 "$tmp/lines")
summary=$(for s in "${!seen[@]}"; do echo "$s"; done | sort -n | while read -r s; do printf ' %s×%s' "${seen[$s]}" "$s"; done)
echo "$pass passed, $fail failed (seed $seed, $count lines; statuses:$summary)"
[ "$n" -eq "$count" ] || { echo "FAIL: read $n lines of $count"; exit 1; }
[ "$fail" -eq 0 ]
