#!/bin/sh
# tcptool --demo listens on a loopback port and its three simulated clients connect.
set -u
binary=$1
QT_QPA_PLATFORM=offscreen "$binary" --demo >/dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT
for attempt in $(seq 1 50); do
    sleep 0.2
    kill -0 $pid 2>/dev/null || { echo "tcptool --demo ended early"; exit 1; }
    listening=$(ss -Htlnp | grep "pid=$pid," | awk '{print $4}')
    clients=$(ss -Htnp state established | grep -c "pid=$pid,")
    case "$listening" in
    127.0.0.1:*) [ "$clients" -ge 6 ] && { echo "demo on $listening with 3 clients"; exit 0; } ;;
    ?*) echo "tcptool --demo listens on $listening, not on loopback only"; exit 1 ;;
    esac
done
echo "tcptool --demo: listening '$listening', $clients connection ends after 10 s"
exit 1
