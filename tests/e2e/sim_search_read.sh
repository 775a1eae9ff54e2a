#!/usr/bin/env bash
# devcfg-sim on real sockets in one namespace, searched and read from the other.
# Usage: sim_search_read.sh DEVCFG_SIM E2E_PROBE
set -u
. "$(dirname "$0")/netns.sh"
sim=$1 probe=$2
modules=3

e2e_setup
e2e_start_ready "$E2E_NS_MODULE" "$E2E_WORK/sim.log" "devcfg-sim:" "$sim" --count "$modules" --address "$E2E_MODULE_ADDR" --exit-after 60

ip netns exec "$E2E_NS_PC" "$probe" "$modules"
status=$?
[ "$status" = 0 ] || { echo "--- devcfg-sim:"; cat "$E2E_WORK/sim.log"; }
exit "$status"
