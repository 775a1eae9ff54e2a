#!/usr/bin/env bash
# Runs the set-up script's package step with stubs for apt-get, apt and sudo.
#   check_packages.sh SETUP_SCRIPT second_run|missing
# second_run: on a machine the script has set up once, neither `packages` nor `check` calls
#   apt (each listed name is one dpkg reports as installed).
# missing: with dpkg reporting one package absent, `check` names it without calling apt and
#   `packages` installs exactly that one.
set -euo pipefail
setup=$1
case=$2
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
calls=$stubs/calls
: >"$calls"

stub() { # name body
    printf '#!/bin/sh\n%s\n' "$2" >"$stubs/$1"
    chmod +x "$stubs/$1"
}
stub apt-get "echo \"apt-get \$*\" >>'$calls'"
stub apt "echo \"apt \$*\" >>'$calls'; exit 1"
stub sudo "echo \"sudo \$*\" >>'$calls'; exec \"\$@\""
fail() { echo "FAIL: $*" >&2; exit 1; }
export QRV_POLICY_RC_D="$stubs/policy-rc.d"

case $case in
second_run)
    if ! PATH="$stubs:$PATH" bash "$setup" check; then
        fail "packages of the set-up script that dpkg does not report as installed (run it once as root, or correct the name)"
    fi
    PATH="$stubs:$PATH" bash "$setup" packages
    [ ! -s "$calls" ] || fail "a second run called: $(cat "$calls")"
    ;;
missing)
    # Everything installed except valgrind.
    stub dpkg-query "for last; do :; done
[ \"\$last\" = valgrind ] && exit 1
echo 'install ok installed'"
    if PATH="$stubs:$PATH" bash "$setup" check 2>"$stubs/err"; then
        fail "check passed although valgrind is missing"
    fi
    grep -qw valgrind "$stubs/err" || fail "check did not name valgrind: $(cat "$stubs/err")"
    [ ! -s "$calls" ] || fail "check called: $(cat "$calls")"
    PATH="$stubs:$PATH" bash "$setup" packages >/dev/null
    grep -v '^sudo ' "$calls" >"$stubs/apt" || true
    expected="apt-get update
apt-get install -y --no-install-recommends valgrind"
    [ "$(cat "$stubs/apt")" = "$expected" ] || fail "apt calls were: $(cat "$stubs/apt")"
    [ ! -e "$QRV_POLICY_RC_D" ] || fail "the service policy was left behind"
    ;;
*)
    fail "unknown case $case"
    ;;
esac
echo "ok $case"
