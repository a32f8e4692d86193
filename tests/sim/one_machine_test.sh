#!/usr/bin/env bash
# Every face builds its machine through the session: no product file but
# sim/session.* constructs a Machine (tests and benchmarks may build their
# own, with scripted draws). A construction is a variable, member or
# new-expression of type Machine.
set -u
top=$1
pattern='(^|[^A-Za-z0-9_:>])(kd::)?Machine[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*[({;]|(make_unique|make_shared)<(kd::)?Machine>|new[[:space:]]+(kd::)?Machine\b'
found=$(cd "$top" && grep -rnE --include='*.cpp' --include='*.h' "$pattern" \
    engine model machine stats sim host view record app web 2>/dev/null |
    grep -v '^sim/session\.\(h\|cpp\):' | grep -vE ':[0-9]+:[[:space:]]*//')
if [ -n "$found" ]; then
    echo "FAIL: a Machine is built outside the session:"
    echo "$found"
    exit 1
fi
# The check itself must see a construction (it is not looking at nothing).
if ! printf 'Machine m(w, r, c);\n' | grep -qE "$pattern"; then
    echo "FAIL: the pattern misses a plain construction"
    exit 1
fi
echo "PASS: the session is the one place that builds a Machine"
