#!/usr/bin/env bash
# modsetup's command line against modsetup-sim across two network namespaces, without any
# display: search --json, read to a file, one edited key written back (the module then
# holds exactly that change), a bad file that sends nothing, and reset-all.
# Usage: modsetup_cli_lan.sh MODSETUP MODSETUP_SIM
set -u
. "$(dirname "$0")/netns.sh"
. "$(dirname "$0")/cli.sh"
modsetup=$1 sim=$2
mac=00D01A0E2E01

e2e_setup
e2e_start_ready "$E2E_NS_MODULE" "$E2E_WORK/sim.log" "ready" "$sim" --mac "$mac" --module-ip "$E2E_MODULE_ADDR"
cli_use "$modsetup" "$(dirname "$modsetup")/lang.txt"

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
