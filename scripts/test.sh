#!/usr/bin/env bash
# Builds kd and runs every test.
#   scripts/test.sh             the normal build (build/)
#   scripts/test.sh --sanitize  the same suite built with AddressSanitizer and
#                               UndefinedBehaviorSanitizer (build-asan/), long
#                               runs and the browser test (its code is
#                               WebAssembly, not the native build) left out
# Further arguments go to ctest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = "--sanitize" ]; then
    shift
    export KD_BUILD_DIR=${KD_BUILD_DIR:-$top/build-asan}
    "$top/scripts/build.sh" -DKD_SANITIZE=ON
    # intercept_tls_get_addr=0: this LeakSanitizer's bookkeeping of dynamic TLS
    # goes wrong for a block that a late-loaded library (a Qt plugin) never
    # used, and its scan at exit then faults ("Tracer caught signal 11"),
    # failing a test that passed; untracked, those blocks are simply not scanned.
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
    export LSAN_OPTIONS=suppressions=$top/tests/sanitizer/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # With no session bus announced, the sound library's and Qt's first D-Bus
    # calls each try to start one (autolaunch: a fork, then exec). Under ASan
    # a child forked beside the window's other threads can hang before its
    # exec, and the program with it, never showing its window. A bus that is
    # plainly absent is given up at once.
    [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ] ||
        export DBUS_SESSION_BUS_ADDRESS=disabled:
    cd "$KD_BUILD_DIR"
    exec ctest --output-on-failure -j"${KD_JOBS:-$(nproc)}" -LE "long|browser" "$@"
fi
"$top/scripts/build.sh"
cd "${KD_BUILD_DIR:-$top/build}"
ctest --output-on-failure -j"${KD_JOBS:-$(nproc)}" "$@"
