#!/bin/sh
# program page.1.gz: the manual page is valid troff, and names every option that the
# program's --help shows, every command word that its `help` lists with each word's
# options, and every file that --help says it uses.
set -u
# The help's headings it reads (Commands:, Files:) are the English ones.
export LC_ALL=C
program=$1 page=$2
name=$(basename "$program")
fail() { echo "$page: $*" >&2; exit 1; }

[ -f "$page" ] || fail "missing"
source=$(gzip -dc "$page") || fail "not gzip"
warnings=$(printf '%s\n' "$source" | groff -man -ww -z 2>&1)
[ -z "$warnings" ] || fail "troff warnings: $warnings"
# The page's words as a reader sees them: troff's \- is a plain minus.
text=$(printf '%s\n' "$source" | sed 's/\\-/-/g')
options() { grep -oE -- '--[a-z0-9][a-z0-9-]*' | sort -u; }
names_option() { printf '%s\n' "$text" | grep -qF -- "$1"; }

help=$("$program" --help) || fail "$name --help failed"
for option in $(printf '%s\n' "$help" | options); do
    names_option "$option" || fail "no $option"
done
# Files: the lines under "Files:" that name a path.
for file in $(printf '%s\n' "$help" | sed -n '/^Files:/,$s|^  \(/[^ ]*\)$|\1|p'); do
    names_option "$(basename "$file")" || fail "no file $(basename "$file")"
done

if "$program" help >/dev/null 2>&1; then
    words=$("$program" help | sed -n '/^Commands:/,/^$/s/^  \([a-z-]*\) .*/\1/p')
    [ -n "$words" ] || fail "$name help lists no command"
    for word in $words; do
        printf '%s\n' "$text" | grep -qE "^\.BR? $word( |$)" || fail "no command $word"
        for option in $("$program" help "$word" | options); do
            names_option "$option" || fail "no $option of $word"
        done
    done
fi
