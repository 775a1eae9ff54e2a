#!/usr/bin/env bash
# One firmware upgrade on real sockets: the exchange in the PC namespace, the simulated
# boot loader in the module namespace; the image it received must equal the file.
# Usage: e2e_upgrade.sh NETNS_SH UPGRADE_SEND BOOTLOADER
set -u
. "$1"
sender=$2 bootloader=$3
mac="00 1B 2C 3D 4E 5F"

e2e_setup
# The wake-up goes out once, as the dialog sends it: the link must carry it.
e2e_wait_link "$E2E_MODULE_ADDR"
head -c 300000 /dev/urandom >"$E2E_WORK/image.bin" || e2e_fail "cannot write the image"
e2e_start "$E2E_NS_MODULE" "$E2E_WORK/boot.log" "$bootloader" --mac "$mac" \
    --output "$E2E_WORK/received.bin" --timeout 60
bootloader_pid=${E2E_PIDS[-1]}
e2e_wait_for "$E2E_WORK/boot.log" "listening" 10 ||
    e2e_fail "the boot loader did not start: $(cat "$E2E_WORK/boot.log")"

ip netns exec "$E2E_NS_PC" "$sender" --ip "$E2E_MODULE_ADDR" --mac "$mac" \
    --image "$E2E_WORK/image.bin" ||
    e2e_fail "the upgrade did not succeed; boot loader: $(cat "$E2E_WORK/boot.log")"
wait "$bootloader_pid" || e2e_fail "the boot loader ended badly: $(cat "$E2E_WORK/boot.log")"
cmp "$E2E_WORK/image.bin" "$E2E_WORK/received.bin" || e2e_fail "the received image differs"
echo "PASS: 300000-byte image upgraded and received intact"
