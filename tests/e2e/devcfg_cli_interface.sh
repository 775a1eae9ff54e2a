#!/usr/bin/env bash
# --interface on a PC with two networks: a module on each, one interface per network. A
# search without it finds both; with it, only the module on that interface's network
# answers, so the broadcast left by that interface alone.
# Usage: devcfg_cli_interface.sh DEVCFG DEVCFG_SIM
set -u
. "$(dirname "$0")/netns.sh"
. "$(dirname "$0")/cli.sh"
devcfg=$1 sim=$2

e2e_setup
e2e_add_subnet 8
e2e_start_ready "$E2E_NS_MODULE" "$E2E_WORK/sim1.log" "devcfg-sim:" "$sim" --first 1 \
    --address "$E2E_MODULE_ADDR" --exit-after 60
e2e_start_ready "${E2E_NS_MODULES[0]}" "$E2E_WORK/sim2.log" "devcfg-sim:" "$sim" --first 2 \
    --address "${E2E_MODULE_ADDRS[0]}" --exit-after 60
e2e_wait_link "${E2E_MODULE_ADDRS[0]}" || e2e_fail "the second network does not carry"
cli_use "$devcfg"
CLI_LOGS="sim1.log sim2.log"

search() {
    run search --json --timeout 1000 "$@"
    [ "$status" = 0 ]
}
macs() {
    python3 -c "import json; print(' '.join(sorted(m['mac'] for m in json.load(open('search.out'))['modules'])))"
}
search || e2e_fail "search over both networks failed: $(cat search.err)"
[ "$(macs)" = "02:51:56:00:00:01 02:51:56:00:00:02" ] || e2e_fail "a search over both networks found: $(macs)"
search --interface "$E2E_PC_IFACE_8" || e2e_fail "search --interface failed: $(cat search.err)"
[ "$(macs)" = "02:51:56:00:00:02" ] || e2e_fail "search --interface $E2E_PC_IFACE_8 found: $(macs)"
echo "ok: --interface reaches only the modules on that interface's network"
