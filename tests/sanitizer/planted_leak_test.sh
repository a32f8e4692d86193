#!/usr/bin/env bash
# The planted leak is reported, and nothing else is: our leak under a Qt
# callback passes the suppressions, the system's one-time allocations do not.
# Usage: planted_leak_test.sh PLANTED_LEAK SUPPRESSIONS
set -uo pipefail
out=$(ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$2:print_suppressions=0" "$1" 2>&1)
status=$?
fail=0
[ "$status" -ne 0 ] || { echo "FAIL: the leak did not make the run fail"; fail=1; }
grep -q "Direct leak of 256 byte(s) in 1 object(s)" <<<"$out" || { echo "FAIL: the planted leak is not reported"; fail=1; }
grep -q "plantLeak" <<<"$out" || { echo "FAIL: the report does not name plantLeak"; fail=1; }
grep -q "SUMMARY: AddressSanitizer: 256 byte(s) leaked in 1 allocation(s)" <<<"$out" \
    || { echo "FAIL: other leaks were reported too"; fail=1; }
[ "$fail" -eq 0 ] || printf '%s\n' "$out" | head -60
[ "$fail" -eq 0 ]
