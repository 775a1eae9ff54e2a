#!/usr/bin/env bash
# Installs what the suite needs on Debian, builds it and then either starts a program in
# its demo mode (`demo`, the default) or runs every test (`test`). `packages` only installs
# what is missing; `check` only lists it (exit 1 when something is missing) and never
# calls apt.
#   scripts/setup.sh [demo [devcfg|modsetup|tcptool]] | test | packages | check
# JOBS=N limits the build and test jobs (default: every core).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QRV_BUILD_DIR:-$here/build}"
mode="${1:-demo}"
export JOBS="${JOBS:-$(nproc)}"

# Real package names, one a line: dpkg never reports a virtual name as installed, and
# one such name would make every run call apt again.
packages=(
    build-essential
    cmake
    ninja-build
    pkg-config
    clang
    clang-format
    clang-tidy
    libclang-rt-14-dev
    qt6-base-dev
    qt6-base-dev-tools
    qt6-serialport-dev
    libgl-dev
    libjpeg-dev
    libsodium-dev
    qt6-translations-l10n
    iproute2
    socat
    xvfb
    xauth
    xdotool
    imagemagick
    fonts-noto-cjk
    desktop-file-utils
    appstream
    groff-base
    python3
    tftpd-hpa
    tftp-hpa
    ncat
    valgrind
    ser2net
    locales
)

missing_packages() {
    local p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" ||
            echo "$p"
    done
}

install_missing() {
    local missing
    mapfile -t missing < <(missing_packages)
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    # tftpd-hpa would start a system TFTP service on port 69; the benchmark runs its own.
    local policy="${QRV_POLICY_RC_D:-/usr/sbin/policy-rc.d}" made_policy=""
    if [ ! -e "$policy" ]; then
        printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
        $sudo chmod +x "$policy"
        made_policy=1
    fi
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
    [ -z "$made_policy" ] || $sudo rm -f "$policy"
}

# The Chinese runs of the tests (LANG=zh_CN.UTF-8) need the locale itself: without it the
# C library stays in C (its messages, its character set) while Qt reads Chinese.
has_chinese_locale() { locale -a | grep -ix 'zh_CN\.utf-\{0,1\}8' >/dev/null; }

install_chinese_locale() {
    has_chinese_locale && return
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
}

prepare() {
    install_missing
    install_chinese_locale
}

build_tree() { # dir [cmake options...]
    local dir="$1"; shift
    cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$dir" --parallel "$JOBS"
}

run_tests() { # dir [ctest options...]
    local dir="$1"; shift
    ctest --test-dir "$dir" --output-on-failure --parallel "$JOBS" --timeout 600 "$@"
}

case "$mode" in
    check)
        missing="$(missing_packages)"
        [ -z "$missing" ] || { echo "missing packages:" $missing >&2; exit 1; }
        has_chinese_locale || { echo "missing locale: zh_CN.UTF-8" >&2; exit 1; }
        echo "all packages installed" >&2
        ;;
    packages)
        prepare
        ;;
    demo)
        prepare
        program="${2:-devcfg}"
        build_tree "$build"
        exec "$build/$program/app/$program" --demo
        ;;
    test)
        prepare
        # Every check once: the formatting first (seconds); one gcc build for what needs
        # the plain programs (every test but the unit and widget ones: end-to-end,
        # install, set-up), clang-tidy's compile database and valgrind memcheck of the
        # core tests; one clang build with AddressSanitizer, UndefinedBehaviorSanitizer
        # and libFuzzer's instrumentation for the unit and widget tests and a short pass
        # of every fuzz target.
        bash "$here/scripts/format.sh"
        build_tree "$build"
        run_tests "$build" -LE 'unit|widget'
        bash "$here/scripts/tidy.sh" "$build"
        bash "$here/scripts/memcheck.sh" "$build"
        CC=clang CXX=clang++ build_tree "$build-fuzz" -DQRV_FUZZ=ON -DBUILD_TESTING=ON
        ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
        LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp:print_suppressions=0" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
            run_tests "$build-fuzz" -L 'unit|widget'
        bash "$here/tests/fuzz/run.sh" short "$build-fuzz"
        ;;
    *)
        echo "usage: $0 [demo [devcfg|modsetup|tcptool]] | test | packages | check" >&2
        exit 2
        ;;
esac
