#!/bin/sh
# prefix version: an install holds ttybridge, answering --version and --help, and the user
# unit example whose ExecStart starts it for the instance HOST:PORT.
set -eu
prefix=$1 version=$2
fail() { echo "ttybridge install: $*" >&2; exit 1; }
answer=$("$prefix/bin/ttybridge" --version) || fail "--version failed"
[ "$answer" = "ttybridge $version" ] || fail "--version said '$answer'"
"$prefix/bin/ttybridge" --help | grep -q '^Usage: ttybridge HOST:PORT' || fail "--help shows no usage"
unit="$prefix/share/doc/ttybridge/examples/ttybridge@.service"
[ -f "$unit" ] || fail "no $unit"
grep -q '^ExecStart=ttybridge %i ' "$unit" || fail "$unit does not start ttybridge for its instance"
grep -q '^WantedBy=default.target' "$unit" || fail "$unit is not for a user's own systemd"
