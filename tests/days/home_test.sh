#!/usr/bin/env bash
# Rule: no test writes into the real home. Every test that CTest runs as
# added (add_test) sets XDG_DATA_HOME and XDG_CONFIG_HOME to the build
# tree's test home; a test GoogleTest discovers runs one case of a test
# program, and the window tests' programs set both in their main().
#   home_test.sh BUILD_DIR
set -euo pipefail
cd "$1"
ctest --show-only=json-v1 | /usr/bin/python3 -c '
import json, sys
bad = []
for t in json.load(sys.stdin)["tests"]:
    mods = [v for p in t.get("properties", []) if p["name"] == "ENVIRONMENT_MODIFICATION" for v in p["value"]]
    kept = all(any(m.startswith(var + "=set:") for m in mods) for var in ("XDG_DATA_HOME", "XDG_CONFIG_HOME"))
    discovered = any(a.startswith("--gtest_filter=") for a in t.get("command", []))
    if not kept and not discovered:
        bad.append(t["name"])
if bad:
    print("FAIL: tests that may write into the real home:\n  " + "\n  ".join(bad))
    sys.exit(1)
print("ok: every test CTest runs as added keeps to the test home")
'
