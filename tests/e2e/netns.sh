# shellcheck shell=bash
# Sourced by the end-to-end tests: two private network namespaces, "pc" and "module",
# joined by a veth pair. The addresses exist only inside those namespaces, and the
# namespaces, the processes started in them and the work directory are removed on
# every way out of the test (normal exit, failure, Ctrl-C, kill).
#
#   e2e_setup                 create both namespaces (skips with 77 when it cannot;
#                             under CI=true that is a failure instead)
#   e2e_start NS LOG CMD...   run CMD in namespace NS in the background, output to LOG
#   e2e_wait_for FILE TEXT S  wait up to S seconds for TEXT to appear in FILE
#   e2e_start_ready NS LOG TEXT CMD...
#                             e2e_start, then wait up to 10 s for TEXT in LOG (a simulator
#                             saying it is ready); fails with the log when it does not come
#   e2e_fail MESSAGE          report and exit 1
#   e2e_wait_link ADDRESS     wait (5 s at most) until the PC namespace reaches ADDRESS (by
#                             ping, else the facing link's state), for tests whose first
#                             datagram goes out only once
#
# After e2e_setup: E2E_NS_PC, E2E_NS_MODULE, E2E_PC_ADDR, E2E_MODULE_ADDR, E2E_WORK.

E2E_PC_ADDR=10.203.7.1
E2E_MODULE_ADDR=10.203.7.2
E2E_PIDS=()

e2e_skip_or_fail() {
    if [ "${CI:-}" = true ]; then
        echo "FAIL: $1 (under CI a skipped end-to-end test is a failure)" >&2
        exit 1
    fi
    echo "SKIP: $1" >&2
    exit 77
}

e2e_fail() {
    echo "FAIL: $1" >&2
    exit 1
}

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${E2E_PIDS[@]}"; do
        wait "$pid" 2>/dev/null
    done
    [ -n "${E2E_NS_PC:-}" ] && ip netns del "$E2E_NS_PC" 2>/dev/null
    [ -n "${E2E_NS_MODULE:-}" ] && ip netns del "$E2E_NS_MODULE" 2>/dev/null
    [ -n "${E2E_WORK:-}" ] && rm -rf "$E2E_WORK"
    return 0
}

e2e_setup() {
    [ "$(id -u)" = 0 ] || e2e_skip_or_fail "creating network namespaces needs root"
    command -v ip >/dev/null || e2e_skip_or_fail "the ip tool (iproute2) is not installed"

    # Unique per run, and short enough for a 15-character interface name.
    local id
    id=$(printf '%x%04x' "$$" "$((RANDOM))")
    E2E_NS_PC="qrv-e2e-$id-pc"
    E2E_NS_MODULE="qrv-e2e-$id-mod"
    local veth_pc="qv${id}p" veth_module="qv${id}m"

    trap e2e_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM HUP

    ip netns add "$E2E_NS_PC" 2>/dev/null ||
        e2e_skip_or_fail "cannot create a network namespace here (no permission or no kernel support)"
    ip netns add "$E2E_NS_MODULE" || e2e_fail "cannot create the second network namespace"
    # Made inside the namespaces, so the pair never appears on the host's own network.
    ip link add "$veth_pc" netns "$E2E_NS_PC" type veth peer name "$veth_module" netns "$E2E_NS_MODULE" ||
        e2e_fail "cannot create the veth pair"
    ip -n "$E2E_NS_PC" addr add "$E2E_PC_ADDR/24" dev "$veth_pc" || e2e_fail "cannot address the PC side"
    ip -n "$E2E_NS_MODULE" addr add "$E2E_MODULE_ADDR/24" dev "$veth_module" ||
        e2e_fail "cannot address the module side"
    local ns
    for ns in "$E2E_NS_PC" "$E2E_NS_MODULE"; do
        ip -n "$ns" link set lo up || e2e_fail "cannot bring up loopback in $ns"
    done
    ip -n "$E2E_NS_PC" link set "$veth_pc" up || e2e_fail "cannot bring up $veth_pc"
    ip -n "$E2E_NS_MODULE" link set "$veth_module" up || e2e_fail "cannot bring up $veth_module"

    E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/qrv-e2e.XXXXXX") || e2e_fail "cannot make a work directory"
}

e2e_start() {
    local ns=$1 log=$2
    shift 2
    ip netns exec "$ns" "$@" >"$log" 2>&1 &
    E2E_PIDS+=("$!")
}

e2e_start_ready() {
    local ns=$1 log=$2 ready=$3
    shift 3
    e2e_start "$ns" "$log" "$@"
    e2e_wait_for "$log" "$ready" 10 || e2e_fail "$(basename "$1") did not start: $(cat "$log")"
}

e2e_wait_link() {
    local tries dev
    dev=$(ip -n "$E2E_NS_PC" route get "$1" 2>/dev/null | grep -o 'dev [^ ]*' | cut -d' ' -f2)
    for ((tries = 0; tries < 50; ++tries)); do
        if command -v ping >/dev/null; then
            ip netns exec "$E2E_NS_PC" ping -c 1 -W 1 "$1" >/dev/null 2>&1 && return 0
        elif [ -n "$dev" ] && ip -n "$E2E_NS_PC" -o link show dev "$dev" | grep -q 'state UP'; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

e2e_wait_for() {
    local file=$1 text=$2 seconds=$3 tries
    for ((tries = seconds * 10; tries > 0; --tries)); do
        grep -qF -- "$text" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# A LAN of several modules: the "pc" namespace holds a bridge with the PC's address and
# one veth pair to each of COUNT module namespaces, addressed 10.203.7.2 upwards, so a
# broadcast reaches them all.
#   e2e_setup_lan COUNT   sets E2E_NS_PC, E2E_NS_MODULES[i], E2E_MODULE_ADDRS[i], E2E_WORK
E2E_NS_MODULES=()
E2E_MODULE_ADDRS=()

e2e_cleanup_lan() {
    local ns
    for ns in "${E2E_NS_MODULES[@]}"; do
        ip netns del "$ns" 2>/dev/null
    done
    e2e_cleanup
}

# After e2e_setup: one more module namespace on a subnet of its own, 10.203.N.0/24 with
# the PC at .1 and the module at .2, on its own interface of the PC namespace.
#   e2e_add_subnet N   appends to E2E_NS_MODULES and E2E_MODULE_ADDRS; sets E2E_PC_IFACE_N
e2e_add_subnet() {
    local n=$1 id=${E2E_NS_PC#qrv-e2e-}
    id=${id%-pc}
    local ns="qrv-e2e-$id-s$n" pc_end="qv${id}s$n" module_end="qv${id}t$n"
    trap e2e_cleanup_lan EXIT
    ip netns add "$ns" || e2e_fail "cannot create the namespace of subnet $n"
    E2E_NS_MODULES+=("$ns")
    E2E_MODULE_ADDRS+=("10.203.$n.2")
    ip link add "$pc_end" netns "$E2E_NS_PC" type veth peer name "$module_end" netns "$ns" ||
        e2e_fail "cannot create the veth pair of subnet $n"
    ip -n "$E2E_NS_PC" addr add "10.203.$n.1/24" dev "$pc_end" || e2e_fail "cannot address $pc_end"
    ip -n "$ns" addr add "10.203.$n.2/24" dev "$module_end" || e2e_fail "cannot address $module_end"
    ip -n "$E2E_NS_PC" link set "$pc_end" up && ip -n "$ns" link set lo up &&
        ip -n "$ns" link set "$module_end" up || e2e_fail "cannot bring up subnet $n"
    printf -v "E2E_PC_IFACE_$n" '%s' "$pc_end"
}

e2e_setup_lan() {
    local count=$1 id i
    [ "$(id -u)" = 0 ] || e2e_skip_or_fail "creating network namespaces needs root"
    command -v ip >/dev/null || e2e_skip_or_fail "the ip tool (iproute2) is not installed"
    id=$(printf '%x%04x' "$$" "$((RANDOM))")
    E2E_NS_PC="qrv-e2e-$id-pc"
    trap e2e_cleanup_lan EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM HUP
    ip netns add "$E2E_NS_PC" 2>/dev/null ||
        e2e_skip_or_fail "cannot create a network namespace here (no permission or no kernel support)"
    ip -n "$E2E_NS_PC" link add br0 type bridge || e2e_fail "cannot create the bridge"
    ip -n "$E2E_NS_PC" addr add "$E2E_PC_ADDR/24" dev br0 || e2e_fail "cannot address the bridge"
    ip -n "$E2E_NS_PC" link set lo up && ip -n "$E2E_NS_PC" link set br0 up ||
        e2e_fail "cannot bring up the PC side"
    for ((i = 0; i < count; ++i)); do
        local ns="qrv-e2e-$id-m$i" pc_end="qv${id}p$i" module_end="qv${id}m$i"
        local address="10.203.7.$((i + 2))"
        ip netns add "$ns" || e2e_fail "cannot create module namespace $i"
        E2E_NS_MODULES+=("$ns")
        E2E_MODULE_ADDRS+=("$address")
        ip link add "$pc_end" netns "$E2E_NS_PC" type veth peer name "$module_end" netns "$ns" ||
            e2e_fail "cannot create veth pair $i"
        ip -n "$E2E_NS_PC" link set "$pc_end" master br0 up || e2e_fail "cannot join $pc_end to the bridge"
        ip -n "$ns" addr add "$address/24" dev "$module_end" || e2e_fail "cannot address module $i"
        ip -n "$ns" link set lo up && ip -n "$ns" link set "$module_end" up ||
            e2e_fail "cannot bring up module $i"
    done
    E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/qrv-e2e.XXXXXX") || e2e_fail "cannot make a work directory"
}
