#!/bin/sh
# entry.desktop...: every menu entry is valid, without errors, warnings or hints, and names
# its program for people in English and Chinese (Name, Name[zh_CN], Comment[zh_CN]), not
# by its command.
set -u
report=$(desktop-file-validate "$@" 2>&1)
status=$?
if [ "$status" -ne 0 ] || [ -n "$report" ]; then
    echo "$report" >&2
    exit 1
fi
for entry in "$@"; do
    command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    for key in 'Name' 'Name\[zh_CN\]' 'Comment\[zh_CN\]'; do
        grep -q "^$key=." "$entry" || { echo "$entry: no $key" >&2; exit 1; }
    done
    ! grep -qx "Name=$command" "$entry" || { echo "$entry: Name is the command" >&2; exit 1; }
done
