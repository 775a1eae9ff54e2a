#!/usr/bin/env bash
# `devcfg upgrade` of two modules, one after the other, on a LAN of two module namespaces,
# each with its simulated module (for the search) and its simulated boot loader. Both
# boot loaders must receive the image intact; the summary names both.
# Usage: devcfg_cli_upgrade.sh DEVCFG DEVCFG_SIM BOOTLOADER
set -u
. "$(dirname "$0")/netns.sh"
. "$(dirname "$0")/cli.sh"
devcfg=$1 sim=$2 bootloader=$3

e2e_setup_lan 2
for i in 0 1; do
    n=$((i + 1))
    e2e_start_ready "${E2E_NS_MODULES[$i]}" "$E2E_WORK/sim$n.log" "devcfg-sim:" "$sim" --first "$n" \
        --address "${E2E_MODULE_ADDRS[$i]}" --exit-after 80
    e2e_start_ready "${E2E_NS_MODULES[$i]}" "$E2E_WORK/boot$n.log" "listening" "$bootloader" \
        --mac "02 51 56 00 00 0$n" --output "$E2E_WORK/received$n.bin" --timeout 80
done
# The wake-up goes out once: the bridge must already forward.
e2e_wait_link "${E2E_MODULE_ADDRS[1]}"
head -c 100000 /dev/urandom >"$E2E_WORK/image.bin" || e2e_fail "cannot write the image"
cli_use "$devcfg"
CLI_LOGS="boot1.log boot2.log"

cli_exec 60 upgrade 02:51:56:00:00:01 02:51:56:00:00:02 --image image.bin --json \
    >upgrade.out 2>upgrade.err
status=$?
[ "$status" = 0 ] || report "the upgrade of both modules did not succeed"
for n in 1 2; do
    cmp -s image.bin "received$n.bin" || report "boot loader $n did not receive the image intact"
    grep -q "02:51:56:00:00:0$n: upgraded" upgrade.err || report "no outcome line for module $n"
done
grep -q "2 succeeded, 0 failed" upgrade.err || report "no summary"
python3 -c "import json; d=json.load(open('upgrade.out')); assert d['succeeded'] == 2, d" ||
    report "the JSON summary is wrong"
echo "ok: two modules upgraded one after the other"
