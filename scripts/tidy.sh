#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over the project's own sources with the compile
# database of a build folder; exits 1 when it finds anything.
#   scripts/tidy.sh [BUILD_DIR]     (default: $QRV_BUILD_DIR or ./build)
# The build folder must have been built once, so the headers Qt generates exist.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-${QRV_BUILD_DIR:-$here/build}}" && pwd)"
database="$build/compile_commands.json"
[ -f "$database" ] || { echo "tidy: no $database (configure and build first)" >&2; exit 2; }

folders="bench|devcfg|modsetup|platform|simulators|tcptool|tests|ttybridge"
# Only sources under the project's folders: Qt's moc output lives in the build folder.
mapfile -t sources < <(python3 - "$database" "$here" "$folders" <<'EOF'
import json, re, sys
database, root, folders = sys.argv[1:]
own = re.compile(re.escape(root) + "/(" + folders + ")/")
files = {entry["file"] for entry in json.load(open(database))}
print("\n".join(sorted(f for f in files if own.match(f) and "_autogen/" not in f)))
EOF
)
[ ${#sources[@]} -gt 0 ] || { echo "tidy: no project sources in $database" >&2; exit 2; }

log="$(mktemp)"
errors="$(mktemp)"
trap 'rm -f "$log" "$errors"' EXIT
echo "tidy: ${#sources[@]} files" >&2
# clang-tidy reads the gcc flags of the database; -Wno-unknown-warning-option keeps gcc-only
# warning flags from turning into errors under -Werror. It exits non-zero only when it
# could not check a file.
checked=0
printf '%s\0' "${sources[@]}" |
    xargs -0 -n 1 -P "${JOBS:-$(nproc)}" clang-tidy -p "$build" --quiet \
        --header-filter="^$here/($folders)/" \
        --extra-arg=-Wno-unknown-warning-option >"$log" 2>"$errors" || checked=$?

# A header seen by several files reports the same finding each time: show it once.
findings="$(grep -E '^/.*:[0-9]+:[0-9]+: (warning|error):' "$log" | sort -u || true)"
if [ "$checked" -ne 0 ]; then
    grep -E '^Error while processing' "$errors" >&2 || true
fi
if [ -n "$findings" ] || [ "$checked" -ne 0 ]; then
    echo "$findings"
    echo "tidy: $(grep -c . <<<"$findings" || true) findings" >&2
    exit 1
fi
echo "tidy: clean" >&2
