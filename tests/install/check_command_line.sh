#!/bin/sh
# program version [demo]: --version names the program and its version, --help shows the
# usage (listing --demo when the program has one), both without a display and --version
# also beside one of Qt's own options; an unknown option prints the usage to the error
# output and fails.
set -eu
program=$1 version=$2 demo=${3:-}
name=$(basename "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$name: $*" >&2; exit 1; }

no_display() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }

answer=$(no_display "$program" --version) || fail "--version failed"
[ "$answer" = "$name $version" ] || fail "--version said '$answer', not '$name $version'"

answer=$("$program" -reverse --version) || fail "-reverse --version failed"
[ "$answer" = "$name $version" ] || fail "-reverse --version said '$answer'"

no_display "$program" --help >"$work/help" || fail "--help failed"
grep -q '^Usage: ' "$work/help" || fail "--help shows no usage"
[ -z "$demo" ] || grep -q -- '--demo' "$work/help" || fail "--help does not list --demo"

if "$program" --no-such-option >"$work/out" 2>"$work/err"; then
    fail "an unknown option did not fail"
fi
grep -q 'no-such-option' "$work/err" || fail "the unknown option is not named"
grep -q '^Usage: ' "$work/err" || fail "no usage after an unknown option"
