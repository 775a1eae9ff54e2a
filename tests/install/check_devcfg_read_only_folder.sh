#!/bin/sh
# prefix work: the installed devcfg, its folder read-only, keeps program.ini and lang.txt in
# the user's configuration folder and reads its settings back from there.
set -eu
bin=$1/bin work=$2
rm -rf "$work"
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
# A new user's language follows the locale: English here, whatever the caller's.
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C
files="$XDG_CONFIG_HOME/devcfg"
fail() { echo "devcfg: $*" >&2; exit 1; }

. "$(dirname "$0")/read_only_folder.sh"

read_once() { read_only "$bin/devcfg" --demo --search-read-once 2>"$work/err"; }

read_once >"$work/first" || fail "the first run did not read a module: $(cat "$work/err")"
grep -qx 'status:  Data has been read.' "$work/first" || fail "unexpected first run: $(cat "$work/first")"
[ -f "$files/program.ini" ] || fail "no program.ini in $files"
[ -f "$files/lang.txt" ] || fail "no lang.txt in $files"
[ ! -e "$bin/program.ini" ] || fail "program.ini was written beside the installed program"

sed -i 's/^Language=0\r\{0,1\}$/Language=1/' "$files/program.ini"
grep -q '^Language=1' "$files/program.ini" || fail "program.ini has no Language=0 to change"
read_once >"$work/second" || fail "the second run did not read a module: $(cat "$work/err")"
grep -qx 'status:  数据读取完毕。' "$work/second" ||
    fail "the language chosen in the user's program.ini was not read: $(cat "$work/second")"

# A program.ini and lang.txt lying beside the program (shipped, or the administrator's)
# start the user's copies on first use; from then on the user's copy wins. In a private
# copy of the install, so no other test sees the files.
unlock_folder
mkdir -p "$work/prefix/bin" "$work/prefix/share/applications"
cp "$bin/devcfg" "$work/prefix/bin/"
cp "$bin/../share/applications/devcfg.desktop" "$work/prefix/share/applications/"
bin=$work/prefix/bin
cp "$files/lang.txt" "$bin/lang.txt"
printf '[System]\r\nLanguage=1\r\n' >"$bin/program.ini"
rm -rf "$files"
lock_folder
read_once >"$work/seeded" || fail "the seeded run did not read a module: $(cat "$work/err")"
grep -qx 'status:  数据读取完毕。' "$work/seeded" ||
    fail "the program.ini beside the program was not read: $(cat "$work/seeded")"
cmp -s "$bin/lang.txt" "$files/lang.txt" || fail "lang.txt beside the program was not copied"
sed -i 's/^Language=1\r\{0,1\}$/Language=0/' "$files/program.ini"
read_once >"$work/own" || fail "the run after the seed did not read a module: $(cat "$work/err")"
grep -qx 'status:  Data has been read.' "$work/own" ||
    fail "the user's program.ini did not win over the one beside the program: $(cat "$work/own")"
