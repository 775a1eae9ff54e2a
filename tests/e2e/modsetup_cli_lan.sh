#!/usr/bin/env bash
# modsetup's command line against modsetup-sim across two network namespaces, without any
# display: search --json, read to a file, one edited key written back (the module then
# holds exactly that change), a bad file that sends nothing, and reset-all.
# Usage: modsetup_cli_lan.sh MODSETUP MODSETUP_SIM
set -u
. "$(dirname "$0")/netns.sh"
modsetup=$1 sim=$2
mac=00D01A0E2E01

e2e_setup
e2e_start "$E2E_NS_MODULE" "$E2E_WORK/sim.log" "$sim" --mac "$mac" --module-ip "$E2E_MODULE_ADDR"
e2e_wait_for "$E2E_WORK/sim.log" "ready" 10 || e2e_fail "modsetup-sim did not start: $(cat "$E2E_WORK/sim.log")"
cp "$modsetup" "$(dirname "$modsetup")/lang.txt" "$E2E_WORK/" || e2e_fail "cannot copy $modsetup"
cd "$E2E_WORK" || e2e_fail "no work directory"

run() {
    local name=$1
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 30 \
        ip netns exec "$E2E_NS_PC" ./modsetup "$@" >"$name.out" 2>"$name.err"
    status=$?
}
report() {
    echo "--- last modsetup run (exit $status):"
    cat ./*.out ./*.err 2>/dev/null | tail -30
    echo "--- modsetup-sim:"
    tail -5 sim.log
    e2e_fail "$1"
}
expect_status() {
    [ "$status" = "$1" ] || report "$2: exit $status, expected $1"
}

run search --json
expect_status 0 "search --json"
python3 -c '
import json, sys
doc = json.load(open("search.out"))
assert doc["count"] == 1, doc
assert doc["modules"][0]["mac"] == "00:D0:1A:0E:2E:01" and doc["modules"][0]["ip"] == sys.argv[1], doc
' "$E2E_MODULE_ADDR" || report "search --json printed the wrong document"

run read --lan 00:d0:1a:0e:2e:01 --out before.ini
expect_status 0 "read --lan"
grep -qx "module_ip=$E2E_MODULE_ADDR" before.ini || report "before.ini has no module_ip=$E2E_MODULE_ADDR"
sed 's/^target_port=.*/target_port=9000/' before.ini >edited.ini
run write --lan "$mac" --in edited.ini
expect_status 0 "write --lan"
e2e_wait_for sim.log "written:" 5 || report "the module saw no write"
run read --lan "$mac" --out after.ini
[ "$(diff before.ini after.ini | grep -c '^[<>]')" = 2 ] && grep -qx "target_port=9000" after.ini ||
    report "the module does not hold exactly the one edited key: $(diff before.ini after.ini)"

writes=$(grep -c "written:" sim.log)
printf '[module]\nbaud_rate=fast\n' >bad.ini
run write --lan "$mac" --in bad.ini
expect_status 1 "bad file"
grep -q "bad.ini:2: baud_rate=fast: refused; accepted: a whole number" write.err || report "no message for the bad file"
sleep 0.5
[ "$(grep -c "written:" sim.log)" = "$writes" ] || report "a refused file still reached the module"
run write --com 1 --lan "$mac" --in edited.ini
expect_status 2 "two addresses at once"

run reset-all --json
expect_status 0 "reset-all"
python3 -c "import json; d=json.load(open('reset-all.out')); assert d['succeeded'] == 1, d" ||
    report "reset-all did not report the module"
echo "ok: modsetup search, read, write, refusal and reset-all from the command line"
