#!/bin/sh
# build work: the Debian package holds the four programs, modsetup's lang.txt, the menu
# entries, icons and AppStream metainfo, a manual page for each program, the copyright file
# (machine-readable) and its changelog (gzip -9n, of the package's version); its
# post-install step gives devcfg cap_net_bind_service and nothing else, and the program
# still starts with it.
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
name=$(dpkg-deb -f "$package" Package)
version=$(dpkg-deb -f "$package" Version)
doc=share/doc/$name
for file in share/modsetup/lang.txt $doc/copyright $doc/changelog.gz; do
    grep -qx "./usr/$file" "$work/contents" || fail "no /usr/$file"
done
for program in devcfg modsetup tcptool ttybridge; do
    for file in bin/$program share/man/man1/$program.1.gz; do
        grep -qx "./usr/$file" "$work/contents" || fail "no /usr/$file"
    done
done
for program in devcfg modsetup tcptool; do
    for file in applications/$program.desktop icons/hicolor/scalable/apps/$program.svg \
                icons/hicolor/48x48/apps/$program.png icons/hicolor/128x128/apps/$program.png \
                metainfo/com.example.qrv.$program.metainfo.xml; do
        grep -qx "./usr/share/$file" "$work/contents" || fail "no /usr/share/$file"
    done
done

dpkg-deb -e "$package" "$work/control"
grep -q '^Depends:.*libcap2-bin' "$work/control/control" || fail "setcap is not a dependency"

dpkg-deb -x "$package" "$work/root"
copyright="$work/root/usr/$doc/copyright"
head -n 1 "$copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright is not in the machine-readable format"
grep -q '^Files: \*$' "$copyright" && grep -q '^License: ' "$copyright" ||
    fail "copyright has no Files: * paragraph with its License"
changelog="$work/root/usr/$doc/changelog.gz"
# gzip -9n: no file name (flag bit 3) and no time stamp (bytes 4 to 7) in the header.
[ "$(od -An -tu1 -j3 -N5 "$changelog" | tr -s ' ')" = " 0 0 0 0 0" ] ||
    fail "changelog.gz keeps a name or a time stamp (not gzip -9n)"
gzip -dc "$changelog" >"$work/changelog" || fail "changelog.gz is not gzip"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
    fail "the changelog's latest entry is not version $version"
for program in devcfg modsetup tcptool ttybridge; do
    sh "$(dirname "$0")/check_manual_page.sh" "$work/root/usr/bin/$program" \
        "$work/root/usr/share/man/man1/$program.1.gz" || fail "manual page of $program"
done
DPKG_ROOT="$work/root" sh "$work/control/postinst" configure
for program in devcfg modsetup tcptool; do
    getcap "$work/root/usr/bin/$program" | awk '{print $2}' >"$work/caps.$program"
done
[ "$(cat "$work/caps.devcfg")" = "cap_net_bind_service=ep" ] ||
    fail "devcfg has '$(cat "$work/caps.devcfg")' instead of cap_net_bind_service=ep"
[ ! -s "$work/caps.modsetup" ] && [ ! -s "$work/caps.tcptool" ] ||
    fail "capabilities granted beyond devcfg"
"$work/root/usr/bin/devcfg" --version >/dev/null || fail "devcfg with the capability does not start"
