#!/usr/bin/env bash
# The command-line tests' rows, sourced by them. The caller sets `kd` (the
# program), `tmp` and `work` (a folder emptied for each row) and the tallies
# `pass` and `fail`.

# Runs COMMAND (bash; `kd` is the program) in a fresh $work, its output in
# $tmp/out.txt and $tmp/err.txt; returns its status.
kd_row_run() {
    rm -rf "$work" && mkdir -p "$work"
    (cd "$work" && kd() { "$kd" "$@"; } && eval "$1") >"$tmp/out.txt" 2>"$tmp/err.txt"
}

# kd_row_end NAME QUIET STDERR CHECK [FOLDER...]: a row's checks once its
# status is judged (the caller's `why` holds what already failed). QUIET 1:
# stderr must be empty; otherwise one line matching the extended regular
# expression STDERR. No temporary may be left in $work or the FOLDERs, and
# CHECK (bash, in $work) must hold. Counts the row and says why it failed.
kd_row_end() {
    local name=$1 quiet=$2 pattern=$3 post=$4
    shift 4
    local lines
    lines=$(wc -l < "$tmp/err.txt")
    if [ "$quiet" = 1 ]; then
        [ "$lines" -eq 0 ] || why+=("stderr not empty")
    else
        [ "$lines" -eq 1 ] || why+=("$lines lines on stderr, not 1")
        grep -Eq -- "$pattern" "$tmp/err.txt" || why+=("stderr does not match /$pattern/")
    fi
    local left
    left=$(find "$work" "$@" -name '.*.kd-*' 2>/dev/null | head -3)
    [ -z "$left" ] || why+=("temporaries left: $left")
    (cd "$work" && eval "$post") || why+=("check failed: $post")
    if [ ${#why[@]} -eq 0 ]; then
        pass=$((pass + 1))
    else
        fail=$((fail + 1))
        echo "FAIL: $name: ${why[*]}"
        sed 's/^/    stderr: /' "$tmp/err.txt" | head -3
    fi
}
