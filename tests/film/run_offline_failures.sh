#!/usr/bin/env bash
# Offline renders of the real standalone binary that cannot make a film: each ends by
# itself with a non-zero status below 124 (neither killed nor crashed), its only own line
# on stderr is "ZIVU offline: " and an error (never "wrote"), and no film is left behind:
#   - ZIVU_OUT in a folder that does not exist (the folder is not created either);
#   - ZIVU_OUT naming an existing folder (which stays empty);
#   - a ZIVU_DUR that gives no frame: 0, text, negative, and 0.01 s at 30 fps.
set -uo pipefail
app="$1"

here="$(dirname "$0")"
source "$here/film_tools.sh"
begin_offline_test

sox -R -q -n -r 48000 -c 2 -b 16 "$work/music.wav" synth 3 pinknoise vol 0.5 || { echo "FAIL: no test signal"; exit 1; }
mkdir -p "$work/a folder"

# name | ZIVU_OUT | ZIVU_DUR
cases=(
    "missing-folder|$work/no such folder/film.mp4|1"
    "folder-as-film|$work/a folder|1"
    "zero-duration|$work/zero.mp4|0"
    "text-duration|$work/text.mp4|abc"
    "negative-duration|$work/negative.mp4|-2"
    "no-whole-frame|$work/short.mp4|0.01"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name out duration <<<"$row"
    render_offline "$name" ZIVU_AUDITION="$work/music.wav" ZIVU_OUT="$out" ZIVU_DUR="$duration" ZIVU_FILM=3 ZIVU_SCALE=0.25
done
wait_renders

for row in "${cases[@]}"; do
    IFS='|' read -r name out duration <<<"$row"
    status=$(cat "$work/$name.rc")
    own=$(own_lines "$work/$name.err")
    if [ "$status" -eq 0 ] || [ "$status" -ge 124 ]; then
        fail "$name: exit status $status (expected a failure status of its own); own lines: $own"
        continue
    fi
    if [ "$(echo "$own" | wc -l)" -ne 1 ] || ! [[ "$own" =~ ^"ZIVU offline: "[^[:space:]] ]] || [[ "$own" == "ZIVU offline: wrote"* ]]; then
        fail "$name: own lines on stderr were: $own"
        continue
    fi
    case "$name" in
        missing-folder) [ -e "$work/no such folder" ] && { fail "$name: the folder was made"; continue; } ;;
        folder-as-film) [ -z "$(ls -A "$out")" ] || { fail "$name: the folder is no longer empty"; continue; } ;;
        *) [ -e "$out" ] && { fail "$name: a file was left at $out"; continue; } ;;
    esac
    echo "ok: $name: status $status, \"$own\""
done

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "every impossible render failed cleanly"
