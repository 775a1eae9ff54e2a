#!/bin/sh
# prefix work: in a private copy of the installed modsetup, its folder read-only, the
# setting.ini and lang.txt lying beside the program start the user's copies in the user's
# configuration folder on the first run; from then on the user's copy wins.
set -eu
installed=$1 work=$2
rm -rf "$work"
mkdir -p "$work/config" "$work/runtime" "$work/prefix/bin" "$work/prefix/share/applications"
chmod 700 "$work/runtime"
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C
files="$XDG_CONFIG_HOME/modsetup"
fail() { echo "modsetup: $*" >&2; exit 1; }

# The menu entry makes it an installed copy; no share/modsetup/lang.txt, so the texts can
# only come from the lang.txt beside the program.
cp "$installed/bin/modsetup" "$work/prefix/bin/"
cp "$installed/share/applications/modsetup.desktop" "$work/prefix/share/applications/"
bin=$work/prefix/bin
cp "$installed/share/modsetup/lang.txt" "$bin/lang.txt"
printf '[TCPIP]\r\nLANG=1\r\n' >"$bin/setting.ini"

. "$(dirname "$0")/read_only_folder.sh"

# Bounded: without its lang.txt the program waits on a message box.
search_once() { read_only timeout 25 "$bin/modsetup" --demo --search-once 2>"$work/err"; }

search_once >"$work/seeded" || fail "the seeded run did not search: $(cat "$work/err")"
grep -q '^List1: .*模块设备IP' "$work/seeded" ||
    fail "the setting.ini beside the program was not read: $(cat "$work/seeded")"
cmp -s "$bin/lang.txt" "$files/lang.txt" || fail "lang.txt beside the program was not copied"
[ -f "$files/setting.ini" ] || fail "no setting.ini in $files"

sed -i 's/^LANG=1\r\{0,1\}$/LANG=2/' "$files/setting.ini"
grep -q '^LANG=2' "$files/setting.ini" || fail "the user's setting.ini has no LANG=1 to change"
search_once >"$work/own" || fail "the run after the seed did not search: $(cat "$work/err")"
grep -q '^List1: .*Module IP' "$work/own" ||
    fail "the user's setting.ini did not win over the one beside the program: $(cat "$work/own")"
