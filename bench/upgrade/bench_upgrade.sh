#!/usr/bin/env bash
# Upgrade transfer of 1 MiB and 8 MiB images between two private network namespaces over
# a veth pair. The same tftp-hpa client, in the module namespace, fetches the image once
# from devcfg's upgrade exchange and once from tftpd-hpa, both in the PC namespace, both
# stop-and-wait with 512-byte blocks; each time is the client's wall time, the median of
# RUNS runs (default 5). Also times whole upgrades (wake-up, BOOTP, transfer) against the
# simulated boot loader. Prints the times, blocks per second and the ratios.
# Usage: bench_upgrade.sh NETNS_SH UPGRADE_SEND BOOTLOADER
set -u
. "$1"
sender=$2 bootloader=$3
runs=${RUNS:-5}
mac="00 1B 2C 3D 4E 5F"
module_port=13633 # where devcfg sends data blocks; the client is held to it

command -v in.tftpd >/dev/null || e2e_skip_or_fail "tftpd-hpa (in.tftpd) is not installed"
command -v tftp >/dev/null || e2e_skip_or_fail "tftp-hpa (tftp) is not installed"
e2e_setup
for ((i = 0; i < 50; ++i)); do
    ip netns exec "$E2E_NS_PC" ping -c 1 -W 1 "$E2E_MODULE_ADDR" >/dev/null 2>&1 && break
    sleep 0.1
done

now_ns() { date +%s%N; }

# Microseconds the tftp-hpa client takes to fetch firmware.bin into $1.
fetch() {
    local out=$1 start end
    rm -f "$out"
    start=$(now_ns)
    ip netns exec "$E2E_NS_MODULE" tftp -4 -R "$module_port:$module_port" -m binary \
        "$E2E_PC_ADDR" -c get firmware.bin "$out" >/dev/null 2>&1 || return 1
    end=$(now_ns)
    echo $(((end - start) / 1000))
}

# One fetch from devcfg-upgrade-send serving $1 (extra sender options follow).
ours_fetch() {
    local image=$1 out=$E2E_WORK/fetched.bin log=$E2E_WORK/send.log pid t
    shift
    ip netns exec "$E2E_NS_PC" "$sender" --ip "$E2E_MODULE_ADDR" --mac "$mac" --image "$image" \
        "$@" >"$log" 2>&1 &
    pid=$!
    e2e_wait_for "$log" "UpSearching" 10 || e2e_fail "devcfg-upgrade-send did not start: $(cat "$log")"
    t=$(fetch "$out") || e2e_fail "tftp-hpa could not fetch from devcfg-upgrade-send: $(cat "$log")"
    wait "$pid" || e2e_fail "the upgrade did not succeed: $(cat "$log")"
    cmp -s <(stat -c %s "$image") <(stat -c %s "$out") || e2e_fail "fetched size differs"
    [ "$*" != --plain ] || cmp -s "$image" "$out" || e2e_fail "fetched image differs"
    echo "$t"
}

# One fetch from tftpd-hpa serving the directory of $1 (which holds firmware.bin).
peer_fetch() {
    local out=$E2E_WORK/fetched.bin t
    t=$(fetch "$out") || e2e_fail "tftp-hpa could not fetch from tftpd-hpa"
    cmp -s "$1" "$out" || e2e_fail "tftpd-hpa served a different file"
    echo "$t"
}

# Microseconds of one whole upgrade of $1 into the simulated boot loader.
upgrade_once() {
    local image=$1 out=$E2E_WORK/received.bin log=$E2E_WORK/boot.log pid start end
    rm -f "$out"
    ip netns exec "$E2E_NS_MODULE" "$bootloader" --mac "$mac" --output "$out" --timeout 120 \
        >"$log" 2>&1 &
    pid=$!
    e2e_wait_for "$log" "listening" 10 || e2e_fail "the boot loader did not start: $(cat "$log")"
    start=$(now_ns)
    ip netns exec "$E2E_NS_PC" "$sender" --ip "$E2E_MODULE_ADDR" --mac "$mac" --image "$image" \
        >"$E2E_WORK/send.log" 2>&1 ||
        e2e_fail "upgrade failed: $(cat "$E2E_WORK/send.log"); boot loader: $(cat "$log")"
    end=$(now_ns)
    wait "$pid" || e2e_fail "the boot loader ended badly: $(cat "$log")"
    cmp -s "$image" "$out" || e2e_fail "the boot loader received a different image"
    echo $(((end - start) / 1000))
}

# The middle value of its arguments (numbers).
median() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

median_of() {
    local times=() t i
    for ((i = 0; i < runs; ++i)); do
        t=$("$@") || exit 1
        times+=("$t")
    done
    median "${times[@]}"
}

# One fetch from tftpd-hpa, which holds port 69 in the PC namespace only meanwhile.
peer_once() {
    local tftpd_pid t
    ip netns exec "$E2E_NS_PC" in.tftpd -L -s "$(dirname "$1")" --address "$E2E_PC_ADDR:69" \
        >"$E2E_WORK/tftpd.log" 2>&1 &
    tftpd_pid=$!
    E2E_PIDS+=("$tftpd_pid")
    sleep 0.2
    t=$(peer_fetch "$1") || exit 1
    kill "$tftpd_pid"
    wait "$tftpd_pid" 2>/dev/null
    echo "$t"
}

# Median times of the three servers, measured in turns so that all see the same load:
# prints "peer plain enciphered".
interleaved_median() {
    local image=$1 peer=() plain=() enciphered=() t i
    for ((i = 0; i < runs; ++i)); do
        t=$(peer_once "$image") || exit 1
        peer+=("$t")
        t=$(ours_fetch "$image" --plain) || exit 1
        plain+=("$t")
        t=$(ours_fetch "$image") || exit 1
        enciphered+=("$t")
    done
    echo "$(median "${peer[@]}") $(median "${plain[@]}") $(median "${enciphered[@]}")"
}

row() { # label blocks ours-us peer-us
    awk -v l="$1" -v b="$2" -v o="$3" -v p="$4" 'BEGIN {
        printf "%-22s %7d %10.1f %10.1f %11.0f %11.0f %6.2f\n", l, b, o / 1000, p / 1000,
               b / (o / 1e6), b / (p / 1e6), o / p }'
}

verdict=met
printf '%-22s %7s %10s %10s %11s %11s %6s\n' transfer blocks "ours ms" "peer ms" \
    "ours blk/s" "peer blk/s" ratio
for mib in 1 8; do
    dir=$E2E_WORK/srv$mib
    mkdir -p "$dir"
    image=$dir/firmware.bin
    head -c $((mib * 1048576)) /dev/urandom >"$image"
    blocks=$((mib * 1048576 / 512 + 1))
    read -r peer plain enciphered < <(interleaved_median "$image") || exit 1
    row "$mib MiB plain" "$blocks" "$plain" "$peer"
    row "$mib MiB enciphered" "$blocks" "$enciphered" "$peer"
    awk -v o="$enciphered" -v p="$peer" 'BEGIN { exit !(o <= 0.95 * p) }' || verdict="NOT met"
done
echo "target (enciphered transfer at most 0.95 x tftpd-hpa's time, median of $runs): $verdict"

echo
echo "whole upgrade into the simulated boot loader (wake-up, BOOTP, enciphered transfer):"
for mib in 1 8; do
    image=$E2E_WORK/srv$mib/firmware.bin
    t=$(median_of upgrade_once "$image") || exit 1
    awk -v m="$mib" -v b="$((mib * 1048576 / 512 + 1))" -v t="$t" 'BEGIN {
        printf "%d MiB: %.1f ms, %.0f blocks/s\n", m, t / 1000, b / (t / 1e6) }'
done
