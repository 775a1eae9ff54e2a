#!/bin/sh
# tcptool does its TCP on the system's sockets: it must load neither Qt Network nor the
# Kerberos, GSSAPI and proxy libraries that come with it.
set -eu
binary=$1
libraries=$(ldd "$binary")
echo "$libraries" | grep -q 'libQt6Core' || { echo "ldd shows no Qt at all for $binary"; exit 1; }
if echo "$libraries" | grep -Ei 'libQt6Network|krb5|gssapi|proxy'; then
    echo "$binary loads the libraries above, which it does not need"
    exit 1
fi
