# shellcheck shell=bash
# Sourced after netns.sh by the end-to-end tests of the command lines: a copy of the
# program in the work directory (it keeps its files beside itself, so the build tree stays
# clean), runs of it in the PC namespace without any display, and the report of a failure.
#
#   cli_use PROGRAM [FILE...]  copy PROGRAM (and FILEs it needs) into $E2E_WORK and change
#                              there
#   cli_exec SECONDS ARGS...   the copy with ARGS in the PC namespace, with DISPLAY,
#                              WAYLAND_DISPLAY and QT_QPA_PLATFORM unset
#   run WORD ARGS...           cli_exec 30 WORD ARGS, output to WORD.out and WORD.err; the
#                              exit code in $status
#   report MESSAGE             the last runs' output and the logs in CLI_LOGS (default
#                              sim.log), then fail with MESSAGE
#   expect_status CODE WHAT    report unless the last run exited with CODE

CLI_PROGRAM=
CLI_LOGS=sim.log

cli_use() {
    local program=$1
    cp "$@" "$E2E_WORK/" || e2e_fail "cannot copy $*"
    CLI_PROGRAM=./$(basename "$program")
    cd "$E2E_WORK" || e2e_fail "no work directory"
}

cli_exec() {
    local seconds=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout "$seconds" \
        ip netns exec "$E2E_NS_PC" "$CLI_PROGRAM" "$@"
}

run() {
    local name=$1
    cli_exec 30 "$@" >"$name.out" 2>"$name.err"
    status=$?
}

report() {
    local log
    echo "--- last ${CLI_PROGRAM#./} run (exit $status):"
    cat ./*.out ./*.err 2>/dev/null | tail -40
    for log in $CLI_LOGS; do
        echo "--- $log:"
        tail -20 "$log"
    done
    e2e_fail "$1"
}

expect_status() {
    [ "$status" = "$1" ] || report "$2: exit $status, expected $1"
}
