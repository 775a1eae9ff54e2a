#!/bin/sh
# entry.desktop...: every menu entry is valid, without errors, warnings or hints.
set -u
report=$(desktop-file-validate "$@" 2>&1)
status=$?
[ "$status" -eq 0 ] && [ -z "$report" ] && exit 0
echo "$report" >&2
exit 1
