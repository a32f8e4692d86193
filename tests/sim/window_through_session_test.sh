#!/usr/bin/env bash
# The window is a face of the session: nothing in view/ reads the machine's
# timers or calls the run functions of sim/run.h on a machine; the driver
# wakes, steps and arms through the session's own members.
set -u
top=$1
calls='(^|[^.>A-Za-z0-9_:])(kd::)?(wakeAt|nextTickDue|wallUntilNextTick|runNextTick|runUntil|runWhile|runGames|ticksRun)[[:space:]]*\('
timers='timers[[:space:]]*\(\)|#include[[:space:]]+"sim/run\.h"'
check() {  # the lines of the files given that reach past the session
    grep -nE "$calls|$timers" "$@" 2>/dev/null | grep -vE ':[0-9]+:[[:space:]]*//'
}
found=$(cd "$top" && check $(find view -name '*.cpp' -o -name '*.h'))
if [ -n "$found" ]; then
    echo "FAIL: the window reaches past its session:"
    echo "$found"
    exit 1
fi
# The check must see what it looks for, and let the session's members by.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf '    runDue(wakeAt(machine_, clock_, wall).to);\n' >"$probe/a.cpp"
printf '    const auto ev = session_.machine().timers().next();\n' >"$probe/b.cpp"
printf '    kd::runUntil(machine_, until, f);\n' >"$probe/c.cpp"
printf '#include "sim/run.h"\n' >"$probe/d.cpp"
printf '    runDue(session_.wake(clock_, wall).to);\n    session_.runUntil(until, f);\n    d->nextTickDue();\n' >"$probe/ok.cpp"
for f in a b c d; do
    if [ -z "$(check "$probe/$f.cpp")" ]; then
        echo "FAIL: the check misses $(cat "$probe/$f.cpp")"
        exit 1
    fi
done
if [ -n "$(check "$probe/ok.cpp")" ]; then
    echo "FAIL: the check takes the session's members for the run functions"
    exit 1
fi
echo "PASS: the window goes through the session"
