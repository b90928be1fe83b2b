#!/usr/bin/env bash
# Finds, in shell scripts, a pipe into a reader that can leave before its writer has
# finished: `grep -q`, `grep -m`, `head`, or an awk program that exits. Under pipefail the
# writer then dies of SIGPIPE and the pipeline fails, but only when the machine is busy
# enough for the writer to write after the reader has gone. Capture the output first
# (`grep -q PATTERN <<<"$(cmd)"`) or read it all (`sed -n 1p`).
#
#   check_pipes.sh FILE-OR-FOLDER...   prints each finding (the *.sh files of folders);
#                                      status 1 when there is any
#   check_pipes.sh --self-test         checks itself on pipe_shapes.txt beside it: it must
#                                      find exactly the lines marked "# found"
set -uo pipefail
here="$(dirname "$0")"

# findings FILE: "FILE:LINE: TEXT" for each such pipe (a line ending in a pipe is read on
# with the next one).
findings() {
    awk '
        { line = $0; sub(/^[ \t]*#.*/, "", line) }
        carried != "" { line = carried " " line }
        { carried = (line ~ /\|[ \t]*(\\)?$/) ? line : "" }
        line ~ /\|[ \t]*(grep[ \t]+(-[A-Za-z]*[qm]|--quiet|--max-count)|head([ \t]|$))/ ||
        line ~ /\|[ \t]*awk[ \t].*[{;][ \t]*exit[ \t;}]/ { print FILENAME ":" FNR ": " $0 }
    ' "$1"
}

if [ "${1:-}" = --self-test ]; then
    fixture="$here/pipe_shapes.txt"
    expected=$(grep -n '# found$' "$fixture" | cut -d: -f1 | tr '\n' ' ')
    got=$(findings "$fixture" | cut -d: -f2 | tr '\n' ' ')
    [ -n "$expected" ] && [ "$got" = "$expected" ] || { echo "FAIL: found lines '$got', expected '$expected'"; exit 1; }
    echo "ok: finds lines $got of $fixture and no others"
    exit 0
fi

[ $# -gt 0 ] || { echo "usage: $0 FILE-OR-FOLDER... | --self-test"; exit 2; }
status=0
while IFS= read -r -d '' script; do
    found=$(findings "$script")
    [ -z "$found" ] || { echo "$found"; status=1; }
done < <(for target in "$@"; do
    if [ -d "$target" ]; then find "$target" -name '*.sh' -type f -print0; else printf '%s\0' "$target"; fi
done)
[ "$status" -eq 0 ] && echo "ok: no pipe into a reader that can leave early in $*"
exit "$status"
