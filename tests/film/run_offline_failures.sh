#!/usr/bin/env bash
# Offline renders of the real standalone binary that cannot make a film: each ends by
# itself with a non-zero status below 124 (neither killed nor crashed), its only own line
# on stderr is "ZIVU offline: " and an error (never "wrote"), and no film is left behind:
#   - ZIVU_OUT in a folder that does not exist (the folder is not created either);
#   - ZIVU_OUT naming an existing folder (which stays empty);
#   - a ZIVU_DUR that gives no frame: 0, text, negative, and 0.01 s at 30 fps.
# And renders onto an existing film that a signal stops part-way (INT as from Ctrl-C, TERM,
# HUP as from a closed terminal, QUIT), sent once the film is really being written: each
# ends with the shell's status for that signal (128 + its number) and the one line
# "stopped by SIG... before the film was complete; nothing was written to ...", the older
# film is as it was and no partial file is left. Closing the render's window part-way
# (CLOSE-TOOL, as a window manager's close button) stops it the same way, with status 1.
set -uo pipefail
app="$1"
close_window="$2"

here="$(dirname "$0")"
source "$here/film_tools.sh"
begin_offline_test
"$close_window" --atoms

sox -R -q -n -r 48000 -c 2 -b 16 "$work/music.wav" synth 3 pinknoise vol 0.5 || { echo "FAIL: no test signal"; exit 1; }
sox -R -q -n -r 48000 -c 2 -b 16 "$work/long.wav" synth 60 pinknoise vol 0.5 || { echo "FAIL: no long signal"; exit 1; }
mkdir -p "$work/a folder"
head -c 5000 /dev/urandom >"$work/older.mp4"
older_sum=$(md5sum <"$work/older.mp4")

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

# name | signal
stops=("stop-int|INT" "stop-term|TERM" "stop-hup|HUP" "stop-quit|QUIT")
for row in "${stops[@]}"; do
    IFS='|' read -r name signal <<<"$row"
    cp "$work/older.mp4" "$work/$name.mp4"
    render_offline "$name" ZIVU_AUDITION="$work/long.wav" ZIVU_OUT="$work/$name.mp4" ZIVU_DUR=60 ZIVU_FILM=3 ZIVU_SCALE=0.25
done
for row in "${stops[@]}"; do
    IFS='|' read -r name signal <<<"$row"
    wait_for_growing "$name" "$work" || fail "$name: the film was never being written"
    signal_render "$name" "$signal"
done
wait_renders

for row in "${stops[@]}"; do
    IFS='|' read -r name signal <<<"$row"
    status=$(cat "$work/$name.rc")
    expected=$((128 + $(kill -l "$signal")))
    own=$(own_lines "$work/$name.err")
    line="ZIVU offline: stopped by SIG$signal before the film was complete; nothing was written to $work/$name.mp4"
    [ "$status" = "$expected" ] || { fail "$name: exit status $status (expected $expected); own lines: $own"; continue; }
    [ "$own" = "$line" ] || { fail "$name: own lines on stderr were: $own"; continue; }
    [ "$(md5sum <"$work/$name.mp4")" = "$older_sum" ] || { fail "$name: the older film was changed"; continue; }
    [ -z "$(find "$work" -name "$name.mp4.part-*" -o -name '.zivu.part-*')" ] ||
        { fail "$name: partial files were left: $(find "$work" -name '*.part-*')"; continue; }
    echo "ok: $name: status $status, \"$own\", the older film as it was, nothing partial"
done

# Alone on the display, so that its window is the only "ZIVU" there; asked again every 5 s
# in case the framework was still replacing its first window.
name=stop-close
cp "$work/older.mp4" "$work/$name.mp4"
render_offline "$name" ZIVU_AUDITION="$work/long.wav" ZIVU_OUT="$work/$name.mp4" ZIVU_DUR=60 ZIVU_FILM=3 ZIVU_SCALE=0.25
wait_for_growing "$name" "$work" || fail "$name: the film was never being written"
for attempt in $(seq 0 1199); do
    [ -s "$work/$name.rc" ] && break
    if [ $((attempt % 50)) -eq 0 ]; then
        for window in $(xdotool search --name '^ZIVU$' 2>/dev/null); do "$close_window" "$window" 2>/dev/null; done
    fi
    sleep 0.1
done
wait_renders
status=$(cat "$work/$name.rc")
own=$(own_lines "$work/$name.err")
line="ZIVU offline: stopped before the film was complete (its window was closed); nothing was written to $work/$name.mp4"
if [ "$status" != 1 ]; then
    fail "$name: exit status $status (expected 1); own lines: $own"
elif [ "$own" != "$line" ]; then
    fail "$name: own lines on stderr were: $own"
elif [ "$(md5sum <"$work/$name.mp4")" != "$older_sum" ]; then
    fail "$name: the older film was changed"
elif [ -n "$(find "$work" -name '*.part-*')" ]; then
    fail "$name: partial files were left: $(find "$work" -name '*.part-*')"
else
    echo "ok: $name: status $status, \"$own\", the older film as it was, nothing partial"
fi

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
echo "every impossible or stopped render failed cleanly"
