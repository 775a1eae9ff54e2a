#!/bin/sh
# program version [demo]: --version names the program and its version, --help shows the
# usage (listing --demo when the program has one, and the files the program uses, but not
# the options only tests use), both without a display and --version also beside one of
# Qt's own options; an unknown option or argument prints the usage to the error output and
# ends with status 2, also without a display; a window start without a display, or with
# one that does not answer, says so in one line and ends with status 1.
set -eu
program=$1 version=$2 demo=${3:-}
name=$(basename "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$name: $*" >&2; exit 1; }

no_display() { env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u QT_QPA_PLATFORM "$@"; }

answer=$(no_display "$program" --version) || fail "--version failed"
[ "$answer" = "$name $version" ] || fail "--version said '$answer', not '$name $version'"

answer=$("$program" -reverse --version) || fail "-reverse --version failed"
[ "$answer" = "$name $version" ] || fail "-reverse --version said '$answer'"

no_display "$program" --help >"$work/help" || fail "--help failed"
grep -q '^Usage: ' "$work/help" || fail "--help shows no usage"
[ -z "$demo" ] || grep -q -- '--demo' "$work/help" || fail "--help does not list --demo"
grep -q '^Files:' "$work/help" || fail "--help does not list the files"
! grep -qE -- '--(search-read-once|search-once|quit-after-first-frame)' "$work/help" ||
    fail "--help lists an option that only tests use"

# refused ARGUMENT: the argument is named with the usage on the error output, status 2.
refused() {
    status=0
    no_display "$program" "$1" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 2 ] || fail "'$1' ended with status $status, not 2"
    grep -q -- "${1#--}" "$work/err" || fail "'$1' is not named"
    grep -q '^Usage: ' "$work/err" || fail "no usage after '$1'"
}
refused --no-such-option
refused no-such-word

# no_window ENV...: one line naming the remedy, status 1, Qt's abort avoided.
no_window() {
    status=0
    env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u QT_QPA_PLATFORM "$@" "$program" \
        >"$work/out" 2>"$work/err" </dev/null || status=$?
    [ "$status" -eq 1 ] || fail "with $* it ended with status $status, not 1: $(cat "$work/err")"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "with $* it said more than one line: $(cat "$work/err")"
    grep -q "^$name: no display: set DISPLAY or WAYLAND_DISPLAY, or " "$work/err" ||
        fail "with $* it said: $(cat "$work/err")"
}
no_window -u DISPLAY
no_window DISPLAY=:9999
