#!/bin/bash
# The LAN exchange against the standalone simulated module on real sockets, between two
# private network namespaces: the module is found by broadcast and takes a LAN write.
#   sim_lan_e2e.sh NETNS_SH MODSETUP_SIM LAN_PROBE
set -u
# shellcheck source=/dev/null
source "$1"
sim=$2
probe=$3

e2e_setup
e2e_start "$E2E_NS_MODULE" "$E2E_WORK/sim.log" "$sim" --mac 00D01A2B3C4D --module-ip "$E2E_MODULE_ADDR"
e2e_wait_for "$E2E_WORK/sim.log" ready 10 || e2e_fail "the simulator did not start: $(cat "$E2E_WORK/sim.log")"

ip netns exec "$E2E_NS_PC" "$probe" 10.203.7.77 >"$E2E_WORK/probe.log" 2>&1 ||
    e2e_fail "the probe failed: $(cat "$E2E_WORK/probe.log")"
grep -qF "row: $E2E_MODULE_ADDR : 00D01A2B3C4D" "$E2E_WORK/probe.log" ||
    e2e_fail "the module was not listed: $(cat "$E2E_WORK/probe.log")"
# The reply after the write: MAC, version, target IP and port, then the new module IP
# 10.203.7.77 stored last octet first (4d 07 cb 0a).
e2e_wait_for "$E2E_WORK/sim.log" "written: 00 d0 1a 2b 3c 4d 4d c9 00 a8 c0 2a 20 4d 07 cb 0a" 5 ||
    e2e_fail "the module did not take the write: $(cat "$E2E_WORK/sim.log")"
echo "PASS"
