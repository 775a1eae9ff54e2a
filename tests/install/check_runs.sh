#!/bin/sh
# program [arguments...]: the program starts and is still running three seconds later.
set -u
timeout -k 5 3 "$@"
status=$?
[ "$status" -eq 124 ] && exit 0
echo "$(basename "$1") ended with status $status instead of running on" >&2
exit 1
