#!/usr/bin/env bash
# The real modsetup, on real sockets in the "pc" namespace, finds the module modsetup-sim
# serves in the "module" namespace.
# Usage: modsetup_search.sh MODSETUP MODSETUP_SIM
#
# modsetup runs with --search-once: it presses the LAN search, waits for the reply window
# to end, prints the rows of List1 and the lines of the operation log and quits.
set -u
. "$(dirname "$0")/netns.sh"
modsetup=$1 sim=$2
mac=00D01A0E2E01

e2e_setup
e2e_start_ready "$E2E_NS_MODULE" "$E2E_WORK/sim.log" "ready" "$sim" --mac "$mac" --module-ip "$E2E_MODULE_ADDR"

# modsetup reads lang.txt and keeps setting.ini and log.txt beside its executable: run a
# copy in the work directory so the build tree stays clean.
cp "$modsetup" "$(dirname "$modsetup")/lang.txt" "$E2E_WORK/" || e2e_fail "cannot copy $modsetup and its lang.txt"
QT_QPA_PLATFORM=offscreen timeout 30 ip netns exec "$E2E_NS_PC" "$E2E_WORK/$(basename "$modsetup")" --search-once \
    >"$E2E_WORK/modsetup.out" 2>"$E2E_WORK/modsetup.err"
status=$?

report() {
    echo "--- modsetup (exit $status):"
    cat "$E2E_WORK/modsetup.out" "$E2E_WORK/modsetup.err"
    echo "--- modsetup-sim:"
    cat "$E2E_WORK/sim.log"
    e2e_fail "$1"
}

[ "$status" = 0 ] || report "modsetup --search-once failed"
grep -qxF "List1: $E2E_MODULE_ADDR : $mac" "$E2E_WORK/modsetup.out" ||
    report "List1 does not show the module at $E2E_MODULE_ADDR with MAC $mac"
[ "$(grep -c '^List1: ' "$E2E_WORK/modsetup.out")" = 2 ] || report "List1 holds more than the header and one module"
# The automatic reading shows the found module's configuration in the log, in either
# language of lang.txt.
grep -qE "^log: (模块配置：|Module configuration: )[0-9A-F ]+$" "$E2E_WORK/modsetup.out" ||
    report "the log does not show the module's configuration"
echo "ok: modsetup listed the module at $E2E_MODULE_ADDR ($mac)"
