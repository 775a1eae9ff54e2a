#!/usr/bin/env bash
# Takes pictures of the three programs on a virtual X display, in Chinese and in English:
# devcfg --demo after a search and a read, modsetup --demo after a search, and tcptool
# listening with three clients connected on loopback. Writes PNGs into OUTDIR.
#   scripts/screenshots.sh OUTDIR [BUILD_DIR]     (default: $QRV_BUILD_DIR or ./build)
# Needs Xvfb, xdotool and ImageMagick's import. The programs are driven by keyboard, as a
# person would; each runs from a fresh copy of the install, so no settings carry over.
# For the README: convert OUTDIR/devcfg-en.png -resize '700x>' docs/devcfg.png
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 OUTDIR [BUILD_DIR]" >&2; exit 2; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mkdir -p "$1"
out="$(cd "$1" && pwd)"
build="$(cd "${2:-${QRV_BUILD_DIR:-$here/build}}" && pwd)"
for tool in Xvfb xdotool import python3; do
    command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing" >&2; exit 2; }
done

scratch="$(mktemp -d)"
xvfb_pid=""
program_pid=""
clients_pid=""
cleanup() {
    for pid in $clients_pid $program_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# The X server picks a free display number and writes it to its standard output.
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
[ -s "$scratch/display" ] || { echo "screenshots: Xvfb did not start" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$scratch/display")"

# The files the programs ship, as an install lays them out.
cmake --install "$build" --prefix "$scratch/installed" >/dev/null

# Starts a program, with a language, from a fresh folder beside the shipped files, so the
# settings it keeps beside itself start empty: start PROGRAM LANGUAGE ARGS...
# Sets program_pid and window.
start() {
    local program="$1" language="$2"
    shift 2
    local folder="$scratch/$program-$language"
    mkdir -p "$folder/bin" "$folder/home"
    ln -s "$scratch/installed/share" "$folder/share"
    cp "$scratch/installed/bin/$program" "$folder/bin/"
    (cd "$folder/bin" && exec env HOME="$folder/home" XDG_CONFIG_HOME="$folder/home/.config" \
        XDG_RUNTIME_DIR="$folder/home" LANG="$language" LC_ALL= LANGUAGE= \
        "./$program" "$@" >"$folder/output.txt" 2>&1) &
    program_pid=$!
    window=""
    for _ in $(seq 100); do
        window="$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | head -n 1 || true)"
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "screenshots: no window from $program" >&2; cat "$folder/output.txt" >&2; exit 1; }
    sleep 1 # the first paint
    xdotool windowfocus --sync "$window"
}

keys() { # presses each key in turn, with time for the window to answer
    for key in "$@"; do
        xdotool key --clearmodifiers "$key"
        sleep 0.3
    done
}

finish() { # NAME: takes the picture of the window and ends the program
    import -window "$window" "$out/$1.png"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
    echo "$out/$1.png"
}

# A free loopback port for tcptool to listen on.
free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Three clients that connect, say hello and stay until killed (at most a minute).
connect_clients() { # PORT
    python3 - "$1" <<'EOF' &
import socket, sys, time
port = int(sys.argv[1])
clients = []
for number in range(1, 4):
    client = socket.create_connection(("127.0.0.1", port), timeout=5)
    client.sendall(f"hello from client {number}".encode())
    clients.append(client)
    time.sleep(0.3)
time.sleep(60)
EOF
    clients_pid=$!
}

for language in zh_CN.UTF-8 en_US.UTF-8; do
    suffix="${language%%_*}"
    # The list has the focus: Tab to "Search Device" and press it; once the replies are in,
    # back to the list, onto the first row (Down and Home, so it is selected, not only current),
    # and Return reads that module.
    start devcfg "$language" --demo
    keys Tab space
    sleep 2.5
    keys shift+Tab Down Home Return
    sleep 2
    finish "devcfg-$suffix"

    # The Search menu (Alt+S), then its LAN search entry (L).
    start modsetup "$language" --demo
    keys alt+s l
    sleep 3
    finish "modsetup-$suffix"
done

# tcptool in each language: the port box has the focus; then three clients connect.
for language in zh_CN.UTF-8 en_US.UTF-8; do
    start tcptool "$language"
    port="$(free_port)"
    keys ctrl+a
    xdotool type --delay 50 "$port"
    keys Tab space
    connect_clients "$port"
    sleep 2
    finish "tcptool-${language%%_*}"
    kill "$clients_pid" 2>/dev/null || true
    wait "$clients_pid" 2>/dev/null || true
    clients_pid=""
done
