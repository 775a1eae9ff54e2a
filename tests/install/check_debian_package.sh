#!/bin/sh
# build work: the Debian package holds the three programs, modsetup's lang.txt, the menu
# entries and icons; its post-install step gives devcfg cap_net_bind_service and nothing
# else, and the program still starts with it.
set -eu
build=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
fail() { echo "package: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" ||
    fail "cpack failed: $(cat "$work/cpack.log")"
set -- "$work"/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one package, found: $*"
package=$1

dpkg-deb -c "$package" | awk '{print $6}' >"$work/contents"
for file in bin/devcfg bin/modsetup bin/tcptool share/modsetup/lang.txt; do
    grep -qx "./usr/$file" "$work/contents" || fail "no /usr/$file"
done
for program in devcfg modsetup tcptool; do
    for file in applications/$program.desktop icons/hicolor/scalable/apps/$program.svg \
                icons/hicolor/48x48/apps/$program.png icons/hicolor/128x128/apps/$program.png; do
        grep -qx "./usr/share/$file" "$work/contents" || fail "no /usr/share/$file"
    done
done

dpkg-deb -e "$package" "$work/control"
grep -q '^Depends:.*libcap2-bin' "$work/control/control" || fail "setcap is not a dependency"

dpkg-deb -x "$package" "$work/root"
DPKG_ROOT="$work/root" sh "$work/control/postinst" configure
for program in devcfg modsetup tcptool; do
    getcap "$work/root/usr/bin/$program" | awk '{print $2}' >"$work/caps.$program"
done
[ "$(cat "$work/caps.devcfg")" = "cap_net_bind_service=ep" ] ||
    fail "devcfg has '$(cat "$work/caps.devcfg")' instead of cap_net_bind_service=ep"
[ ! -s "$work/caps.modsetup" ] && [ ! -s "$work/caps.tcptool" ] ||
    fail "capabilities granted beyond devcfg"
"$work/root/usr/bin/devcfg" --version >/dev/null || fail "devcfg with the capability does not start"
