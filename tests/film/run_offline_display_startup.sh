#!/usr/bin/env bash
# Offline renders of the real standalone binary whose X server ends while the program
# starts, each render on a display of its own: the display goes at one moment of the
# start-up, a spread of moments after the program was started (the framework opening its
# display, the window and its GL context being made, the first frames) and at the moment
# its window appears. Every one ends by itself with status 1 and one line of its own,
# "ZIVU offline: " and the display as the cause, and leaves nothing in its film's folder.
set -uo pipefail
app="$1"

here="$(dirname "$0")"
source "$here/film_tools.sh"
begin_offline_test
displays=()
trap 'for p in "${displays[@]}"; do kill "$p" 2>/dev/null; done; stop_xvfb; rm -rf "$work"' EXIT

for tool in sox Xvfb xdpyinfo xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done
sox -R -q -n -r 48000 -c 2 -b 16 "$work/long.wav" synth 60 pinknoise vol 0.5 || { echo "FAIL: no signal"; exit 1; }

# own_display NAME: a display for the render NAME alone; sets its number in WORK/NAME.display
# and the server's pid in WORK/NAME.xvfb.
own_display() {
    local fifo number=""
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
    echo $! >"$work/$1.xvfb"
    displays+=($!)
    read -r -t 20 number <"$fifo" || true
    rm -f "$fifo"
    [ -n "$number" ] || return 1
    echo "$number" >"$work/$1.display"
    for _ in $(seq 300); do DISPLAY=":$number" xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}

# The moments: seconds after the program has started, or "window" (its window appears).
moments=(0 0.05 0.1 0.15 0.2 0.25 0.3 0.4 0.5 0.7 1 window)
for moment in "${moments[@]}"; do
    name="at-$moment"
    own_display "$name" || { echo "FAIL: no display for $name"; exit 1; }
    mkdir -p "$work/$name-films"
done

# kill_at NAME MOMENT: ends the display of the render NAME at MOMENT of its start-up.
kill_at() {
    local name="$1" moment="$2" number
    number=$(cat "$work/$name.display")
    for _ in $(seq 2000); do [ -n "$(render_program "$name")" ] && break; sleep 0.005; done
    if [ "$moment" = window ]; then
        for _ in $(seq 1200); do
            DISPLAY=":$number" xdotool search --name '^ZIVU$' >/dev/null 2>&1 && break
            sleep 0.02
        done
    else
        sleep "$moment"
    fi
    kill "$(cat "$work/$name.xvfb")"
}

killers=()
for moment in "${moments[@]}"; do
    name="at-$moment"
    render_offline "$name" DISPLAY=":$(cat "$work/$name.display")" ZIVU_AUDITION="$work/long.wav" \
        ZIVU_OUT="$work/$name-films/film.mp4" ZIVU_DUR=60 ZIVU_FILM=3 ZIVU_SCALE=0.25
    kill_at "$name" "$moment" &
    killers+=($!)
done
wait "${killers[@]}"
wait_renders

for moment in "${moments[@]}"; do
    name="at-$moment"
    status=$(cat "$work/$name.rc")
    own=$(own_lines "$work/$name.err")
    left=$(ls -A "$work/$name-films")
    if [ "$status" != 1 ]; then
        fail "$name: exit status $status (expected 1); own lines: $own"
    elif [ "$(printf '%s\n' "$own" | wc -l)" -ne 1 ] || ! [[ "$own" =~ ^ZIVU\ offline:\ .*display ]]; then
        fail "$name: own lines on stderr were: $own"
    elif [ -n "$left" ]; then
        fail "$name: its film's folder holds: $left"
    else
        echo "ok: display gone $moment: $own"
    fi
done

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "every render whose display went away during its start-up said so in one line"
