#!/usr/bin/env bash
# Runs bench_cli_search between two private network namespaces (needs root).
# Usage: bench_cli_search.sh NETNS_SH BENCH_CLI_SEARCH DEVCFG
set -u
. "$1"
bench=$2 devcfg=$3
e2e_setup
cp "$devcfg" "$E2E_WORK/devcfg" || e2e_fail "cannot copy $devcfg"
# The first broadcast must not wait for the link to come up.
e2e_wait_link "$E2E_MODULE_ADDR"
ip netns exec "$E2E_NS_MODULE" "$bench" --pc-ns "$E2E_NS_PC" --broadcast "${E2E_PC_ADDR%.*}.255" --devcfg "$E2E_WORK/devcfg" --runs 3
