#!/usr/bin/env bash
# Runs every core test (a QtTest program that does not link Qt Widgets) of a build folder
# under valgrind's memcheck; exits 1 when any of them has a memory error or a definite leak.
#   scripts/memcheck.sh [BUILD_DIR] [TEST_REGEX]   (default: $QRV_BUILD_DIR or ./build)
# System libraries' own leftovers are in scripts/valgrind.supp. The logs stay in
# BUILD_DIR/memcheck/ for reading.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-${QRV_BUILD_DIR:-$here/build}}" && pwd)"
pattern="${2:-.}"
logs="$build/memcheck"
rm -rf "$logs"
mkdir -p "$logs"

# One line per core test: name, working folder, environment (A=1;B=2), timeout, program.
list_core_tests() {
    ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, re, subprocess, sys
pattern = re.compile(sys.argv[1])
for test in json.load(sys.stdin)["tests"]:
    command = test.get("command") or []
    if len(command) != 1 or not pattern.search(test["name"]):
        continue
    needed = subprocess.run(["readelf", "-d", command[0]], capture_output=True, text=True).stdout
    if "libQt6Test" not in needed or "libQt6Widgets" in needed:
        continue
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    env = ";".join(props.get("ENVIRONMENT", []))
    folder = props.get("WORKING_DIRECTORY", sys.argv[2])
    # memcheck runs a program some twenty times slower than it runs alone.
    timeout = str(20 * int(props.get("TIMEOUT", 120)))
    print("\t".join([test["name"], folder, env, timeout, command[0]]))
' "$pattern" "$build"
}

run_one() { # "name<TAB>folder<TAB>env<TAB>timeout<TAB>program"
    local name folder env seconds program
    IFS=$'\t' read -r name folder env seconds program <<<"$1"
    local -a assignments=()
    [ -z "$env" ] || IFS=';' read -r -a assignments <<<"$env"
    # QtTest's own watchdog (five minutes a test function) gets the same allowance.
    if (cd "$folder" && timeout --kill-after=10 "$seconds" \
        env "${assignments[@]}" QTEST_FUNCTION_TIMEOUT="$((seconds * 1000))" \
        valgrind --quiet --leak-check=full \
        --show-leak-kinds=definite --errors-for-leak-kinds=definite --error-exitcode=1 \
        --num-callers=40 --suppressions="$QRV_ROOT/scripts/valgrind.supp" \
        --gen-suppressions=all --log-file="$QRV_LOGS/$name.log" "$program" \
        >"$QRV_LOGS/$name.out" 2>&1); then
        echo "ok    $name"
    else
        echo "FAIL  $name (see $QRV_LOGS/$name.log and $name.out)"
    fi
}
export -f run_one
export QRV_ROOT="$here" QRV_LOGS="$logs"

mapfile -t tests < <(list_core_tests)
[ ${#tests[@]} -gt 0 ] || { echo "memcheck: no core tests in $build" >&2; exit 2; }
echo "memcheck: ${#tests[@]} core tests" >&2
results="$(printf '%s\n' "${tests[@]}" |
    xargs -d '\n' -n 1 -P "${JOBS:-$(nproc)}" bash -c 'run_one "$1"' run_one)"
echo "$results" | sort -k2
if grep -q '^FAIL' <<<"$results"; then
    exit 1
fi
echo "memcheck: clean" >&2
