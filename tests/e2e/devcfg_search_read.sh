#!/usr/bin/env bash
# The real devcfg, on real sockets in the "pc" namespace, finds the modules devcfg-sim
# serves in the "module" namespace and reads the first one.
# Usage: devcfg_search_read.sh DEVCFG DEVCFG_SIM
#
# devcfg runs with --search-read-once: it presses "Search Device", selects the first
# row once the replies are in (which reads the module), prints the rows, panel 0 and
# the static address field to stdout and quits.
set -u
. "$(dirname "$0")/netns.sh"
devcfg=$1 sim=$2
modules=2

e2e_setup
e2e_start_ready "$E2E_NS_MODULE" "$E2E_WORK/sim.log" "devcfg-sim:" "$sim" --count "$modules" --address "$E2E_MODULE_ADDR" --exit-after 60

# devcfg keeps program.ini and lang.txt beside its executable: run a copy in the work
# directory so the build tree stays clean.
cp "$devcfg" "$E2E_WORK/devcfg" || e2e_fail "cannot copy $devcfg"
QT_QPA_PLATFORM=offscreen timeout 30 ip netns exec "$E2E_NS_PC" "$E2E_WORK/devcfg" --search-read-once \
    >"$E2E_WORK/devcfg.out" 2>"$E2E_WORK/devcfg.err"
status=$?

report() {
    echo "--- devcfg (exit $status):"
    cat "$E2E_WORK/devcfg.out" "$E2E_WORK/devcfg.err"
    echo "--- devcfg-sim:"
    cat "$E2E_WORK/sim.log"
    e2e_fail "$1"
}
expect() {
    grep -qF -- "$1" "$E2E_WORK/devcfg.out" || report "devcfg printed no line with: $1"
}

[ "$status" = 0 ] || report "devcfg --search-read-once failed"
expect "rows: $modules"
expect "row: $E2E_MODULE_ADDR	SIM-1	02 51 56 00 00 01	2002"
expect "status:  Data has been read."
expect "edt_StaticIP: $E2E_MODULE_ADDR"
grep -qF "request ff 13 03" "$E2E_WORK/sim.log" || report "the module saw no read"
echo "ok: devcfg listed $modules modules and read the first one"
