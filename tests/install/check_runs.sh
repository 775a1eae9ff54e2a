#!/bin/sh
# program [arguments...]: the program starts and is still running three seconds later.
# It runs with a runtime folder of its own, so a copy the user runs does not take its place.
set -u
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
XDG_RUNTIME_DIR=$runtime timeout -k 5 3 "$@"
status=$?
[ "$status" -eq 124 ] && exit 0
echo "$(basename "$1") ended with status $status instead of running on" >&2
exit 1
