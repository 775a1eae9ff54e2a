#!/usr/bin/env bash
# Checks that every C++ file of the tree is formatted as .clang-format says; exits 1 and
# names the files when one is not (`clang-format -i FILE` mends it).
#   scripts/format.sh
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
else
    mapfile -t sources < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
[ ${#sources[@]} -gt 0 ] || { echo "format: no C++ files under $here" >&2; exit 2; }
report="$(mktemp)"
trap 'rm -f "$report"' EXIT
if ! printf '%s\0' "${sources[@]}" |
    xargs -0 -n 50 -P "${JOBS:-$(nproc)}" clang-format --dry-run -Werror 2>"$report"; then
    grep -oE '^[^:]+\.(cpp|h):' "$report" | sort -u | sed 's/:$//' >&2
    echo "format: the files above differ from .clang-format (clang-format -i FILE)" >&2
    exit 1
fi
echo "format: clean (${#sources[@]} files)" >&2
