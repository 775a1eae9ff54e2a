#!/bin/sh
# program: a second start hands over to the running copy, which comes to the front, and
# ends with status 0 while the first runs on; a socket left behind by a copy that was
# killed does not stop the next start.
set -u
program=$1
name=$(basename "$program")
work=$(mktemp -d)
first="" third=""
cleanup() {
    for pid in $first $third; do kill -9 "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$name: $*" >&2; exit 1; }

mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
socket="$XDG_RUNTIME_DIR/qrv-$name.socket"

# wait_for_socket: true once a copy listens (at most five seconds).
wait_for_socket() {
    for _ in $(seq 50); do
        [ -S "$socket" ] && return 0
        sleep 0.1
    done
    return 1
}

"$program" --demo >"$work/first.out" 2>&1 &
first=$!
wait_for_socket || fail "the first copy made no socket: $(cat "$work/first.out")"

status=0
timeout 10 "$program" --demo >"$work/second.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the second copy ended with status $status: $(cat "$work/second.out")"
kill -0 "$first" 2>/dev/null || fail "the first copy ended when the second started"

kill -9 "$first"
wait "$first" 2>/dev/null
first=""
[ -S "$socket" ] || fail "the killed copy's socket is gone; the stale case is not tested"
"$program" --demo >"$work/third.out" 2>&1 &
third=$!
sleep 2
kill -0 "$third" 2>/dev/null || fail "a start after a killed copy did not run on: $(cat "$work/third.out")"
