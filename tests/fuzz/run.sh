#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in their own build folder and runs each for a fixed number of inputs.
#
#   tests/fuzz/run.sh [short|long] [build folder]
#
# short (the default, for CI): every target in about three minutes in all on two cores.
# long: forty times as many inputs per target (two to three hours on two cores, well under
# an hour with JOBS=8 on eight free cores). New inputs found are kept in <build>/fuzz-corpus
# and used by the next run.
# JOBS (default 2) targets run side by side. A crash, leak, sanitizer report or broken
# check stops that target; its input is written to <build>/fuzz-artifacts and the script
# fails. Copy such an input into tests/fuzz/corpus/<target>/ once it is fixed, so every
# later run replays it.
set -euo pipefail

mode=${1:-short}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=${2:-$source_dir/build-fuzz}
jobs=${JOBS:-2}

case $mode in
short) factor=1 ;;
long) factor=40 ;;
*)
    echo "usage: $0 [short|long] [build folder]" >&2
    exit 2
    ;;
esac

# Inputs per target in short mode, set by each target's speed.
declare -A runs=(
    [fuzz_devcfg_reply]=120000
    [fuzz_devcfg_upgrade]=100000
    [fuzz_devcfg_lang]=15000
    [fuzz_profile_ini]=16000
    [fuzz_jpeg]=600000
    [fuzz_modsetup_lan]=40000
    [fuzz_modsetup_serial]=60000
    [fuzz_modsetup_setting]=1200
    [fuzz_modsetup_lang]=40000
    [fuzz_tcptool_arrival]=200000
    [fuzz_ttybridge_rfc2217]=200000
)

# A folder configured before (the test command's clang build, which also holds the tests
# under the sanitizers) is used as it is; a new one gets the fuzz targets only.
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build" -G Ninja -DQRV_FUZZ=ON \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
elif ! grep -q '^QRV_FUZZ:BOOL=ON$' "$build/CMakeCache.txt"; then
    echo "$0: $build is not a fuzz build (configure it with -DQRV_FUZZ=ON)" >&2
    exit 2
fi
cmake --build "$build" --target fuzz_targets

mkdir -p "$build/fuzz-logs" "$build/fuzz-artifacts"

run_target() {
    local target=$1 count=$2
    local work="$build/fuzz-corpus/$target"
    mkdir -p "$work"
    # The work folder comes first: libFuzzer adds what it finds there, never to the seeds.
    if "$build/tests/fuzz/$target" -runs="$count" -max_len=16384 -timeout=25 \
        -rss_limit_mb=2048 -artifact_prefix="$build/fuzz-artifacts/$target-" \
        "$work" "$here/corpus/$target" >"$build/fuzz-logs/$target.log" 2>&1; then
        echo "$target: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$build/fuzz-logs/$target.log" | tail -1)"
    else
        echo "$target: FAILED, see $build/fuzz-logs/$target.log"
        grep -E 'ERROR|SUMMARY|Test unit written' "$build/fuzz-logs/$target.log" | head -5 || true
        return 1
    fi
}
export -f run_target
export build here

status=0
for target in "${!runs[@]}"; do
    echo "$target $((runs[$target] * factor))"
done | sort | xargs -P "$jobs" -L 1 bash -c 'run_target "$0" "$1"' || status=1
exit $status
