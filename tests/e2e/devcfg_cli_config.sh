#!/usr/bin/env bash
# devcfg's command line against devcfg-sim across two network namespaces: search, read to
# a file, edit one key, write it back and find exactly the expected bytes in the module;
# write --exact onto another module; a batch with one password error; a bad file that
# sends nothing; save, reset and default. No display: DISPLAY, WAYLAND_DISPLAY and
# QT_QPA_PLATFORM are unset for every run.
# Usage: devcfg_cli_config.sh DEVCFG DEVCFG_SIM
set -u
. "$(dirname "$0")/netns.sh"
. "$(dirname "$0")/cli.sh"
devcfg=$1 sim=$2
mac1=02:51:56:00:00:01 mac2=02-51-56-00-00-02 mac3=025156000003

e2e_setup
e2e_start_ready "$E2E_NS_MODULE" "$E2E_WORK/sim.log" "devcfg-sim:" "$sim" --count 3 \
    --address "$E2E_MODULE_ADDR" --password-of 3=other --dump "$E2E_WORK/images" --exit-after 80
cli_use "$devcfg"

# image N: module N's image in hexadecimal, as the simulator holds it now.
image() {
    sed -n "${1}p" images | cut -d' ' -f2
}
# becomes N HEX: module N holds HEX (the simulator writes its dump just after answering,
# so the last answer may still be on its way into the file).
becomes() {
    local tries
    for ((tries = 0; tries < 30; ++tries)); do
        [ "$(image "$1")" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}
requests() {
    grep -c '^request' sim.log
}
# The request count once the simulator's log has caught up with the answers it sent: a
# copy of a request still queued for it shows up only when it is next scheduled, which on a
# busy machine can be well after 0.2 s, so the count must hold still for a whole second.
settled_requests() {
    local before tries
    for ((tries = 0; tries < 10; ++tries)); do
        before=$(requests)
        sleep 1
        [ "$(requests)" = "$before" ] && break
    done
    requests
}

run search --json
expect_status 0 "search --json"
python3 -c '
import json, sys
doc = json.load(open("search.out"))
assert doc["count"] == 3, doc
first = doc["modules"][0]
assert set(first) == {"ip", "name", "mac", "version"}, first
assert {m["mac"] for m in doc["modules"]} == {"02:51:56:00:00:0%d" % n for n in (1, 2, 3)}
assert first["ip"] == sys.argv[1] and first["version"] == 2002, first
' "$E2E_MODULE_ADDR" || report "search --json printed the wrong document"
# Out of one named interface only; an unknown one is a usage error.
pc_interface=$(ip -n "$E2E_NS_PC" -o -4 addr show | awk -v a="$E2E_PC_ADDR/24" '$4 == a {print $2}')
run search --interface "$pc_interface" --expect 3 --json
expect_status 0 "search --interface $pc_interface"
grep -q '"count": 3' search.out || report "the search out of $pc_interface did not find the 3 modules"
run search --interface nosuch0
expect_status 2 "search --interface nosuch0"
grep -q "interface nosuch0 has no IPv4 broadcast address; accepted: $pc_interface" search.err ||
    report "the unknown interface's message does not list the accepted ones"

run read "$mac1" --out m1.ini
expect_status 0 "read to a file"
grep -qx "static_ip=$E2E_MODULE_ADDR" m1.ini || report "m1.ini has no static_ip=$E2E_MODULE_ADDR"
grep -qx "work_mode=TCP Server" m1.ini || report "m1.ini shows no work_mode=TCP Server"
grep -q '^password=' m1.ini && report "m1.ini holds the password without --with-password"
before=$(image 1)

# One key edited: port 1's local port 4001 (A1 0F at image bytes 142..143), nothing else.
sed -i '/^\[port1\]/,/^\[/ s/^local_port=.*/local_port=4001/' m1.ini
run write "$mac1" --in m1.ini
expect_status 0 "write of one edited key"
grep -q "sent port1$" write.err || report "the write did not say it sent port1 alone"
expected=$(python3 -c "import sys; b=bytearray.fromhex(sys.argv[1]); b[142:144]=bytes([0xa1,0x0f]); print(b.hex())" "$before")
becomes 1 "$expected" || report "module 1 does not hold exactly the expected bytes"

# A replacement unit: module 2 takes module 1's whole image (its own password kept).
run read "$mac1" --out m1.ini
run write "$mac2" --in m1.ini --exact
expect_status 0 "write --exact"
becomes 2 "$(image 1)" || report "module 2's image differs from module 1's after --exact"

# A batch of three of which one refuses the login: exit 3, naming it.
printf '[port0]\nbaud_rate=9600\n' >common.ini
run write "$mac1" "$mac2" "$mac3" --in common.ini
expect_status 3 "batch with one password error"
grep -q "02:51:56:00:00:03: FAILED: reading: wrong user name or password" write.err ||
    report "the batch did not name the module with the password error"

# Bad files and clashing batches send nothing.
sent=$(settled_requests)
printf '[base]\ndevice_name=ok\n[port0]\nbaud_rate=1234\n' >bad.ini
run write "$mac1" --in bad.ini
expect_status 1 "bad baud rate"
grep -q "bad.ini:4: \[port0\] baud_rate=1234: refused; accepted: one of: 110, 300" write.err ||
    report "the bad file's message does not name file, line, key and accepted values"
printf '[base]\nstatic_ip=10.203.7.50\n' >clash.ini
run write "$mac1" "$mac2" --in clash.ini
expect_status 1 "static_ip for two modules without a table"
grep -q "clash.ini:2: static_ip would be the same on every module" write.err || report "no clash message"
[ "$(settled_requests)" = "$sent" ] || report "a refused write still sent something"

# Per-unit values from a table.
printf 'mac,static_ip,device_name\n%s,10.203.7.51,UNIT-A\n%s,10.203.7.52,UNIT-B\n' "$mac1" "$mac2" >units.csv
run write --in clash.ini --table units.csv --json
expect_status 0 "table write"
python3 -c "import json; d=json.load(open('write.out')); assert d['succeeded']==2 and d['failed']==0, d" ||
    report "the table write's JSON is wrong"
run read "$mac2" --json
grep -q '"device_name": "UNIT-B"' read.out || report "module 2 did not take its row's name"

for word in save reset default; do
    run "$word" "$mac1"
    expect_status 0 "$word"
done
run search --read --expect 3 --json
expect_status 3 "search --read (module 3 refuses the login)"
python3 -c "
import json
ports = {m['mac']: m['ports'] for m in json.load(open('search.out'))['modules']}
assert ports == {'02:51:56:00:00:01': 3, '02:51:56:00:00:02': 3, '02:51:56:00:00:03': None}, ports
" || report "search --read did not give the port counts"

run save all
expect_status 2 "all without --yes and without a terminal"
# On a terminal `all` asks first, and the progress shows as a bar.
echo y | env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 30 \
    script -qec "ip netns exec $E2E_NS_PC ./devcfg save all" /dev/null >terminal.out 2>&1
grep -q "Act on all 3 modules found? \[y/N\]" terminal.out || report "no question on the terminal"
grep -q "saved \[#" terminal.out || report "no progress bar on the terminal"
grep -q "02:51:56:00:00:01: saved" terminal.out || report "no outcome line on the terminal"
run save all --yes
expect_status 3 "save all (module 3 refuses the login)"
echo "ok: search, read, write, --exact, batch, refusals, table and commands from the command line"
