#!/usr/bin/env bash
# The sound server killed under the real standalone application (kill -9 of its private
# PulseAudio daemon, as a crash or a restart of a desktop's sound server does), recording
# from the input or from system audio, filming or not. The application says so on its
# standard error ("ZIVU: the sound server went away: ..."), and one close request then ends
# it with status 0 promptly: the time from the request to its end is reported, and more
# than closeLimit seconds (a generous limit for a loaded machine; a device left waiting on
# the dead server never ends) fails. When the server comes back, the application opens its
# audio device again and says so: it records from the new server, and its level meter,
# dark while nothing played, lights up with a tone played there. Its bar shows what it says.
#
# name | source (0 input, 1 system audio) | film (1: a timed film records) | what happens
# before the close: "said" (it said that the server went away), "at-once" (the close comes
# right after the kill) or "back" (the server came back and the input is open again). A film
# that records is kept when the window closes.
set -uo pipefail
app="$1"
close_window="$2"

source "$(dirname "$0")/../tools/app_script.sh"
source "$(dirname "$0")/../film/film_tools.sh"
shots="$work/shots"
mkdir -p "$shots"
source "$tools/top_bar.sh"
fail() { echo "FAIL: $*"; [ -f "$work/app.err" ] && own_lines "$work/app.err" | tail -20; exit 1; }

unset XDG_CONFIG_HOME ZIVU_SOURCE ZIVU_TILES ZIVU_LAYOUT ZIVU_PALETTE ZIVU_AUDITION ZIVU_OFFLINE ZIVU_FILM ZIVU_FILM_LOOK
closeLimit=5
cases=(
    "input|0|0|said"
    "system|1|0|said"
    "input-filming|0|1|said"
    "system-filming|1|1|at-once"
    "input-at-once|0|0|at-once"
    "back|0|0|back"
)

start_xvfb || fail "no X display"
"$close_window" --atoms
sox -R -q -n -r 48000 -c 2 -b 16 "$work/tone.wav" synth 120 sine 1000 vol 0.25 || fail "no tone"

# streams_at_server: the record streams the sound server serves (the application's device,
# and its system-audio capture).
streams_at_server() { pactl list short source-outputs 2>/dev/null | wc -l; }
# waited_for WHAT COMMAND...: waits (a minute at most, a limit that only ends a hung test)
# until the command succeeds while the application runs.
waited_for() {
    local what="$1"
    shift
    for _ in $(seq 600); do
        "$@" && return 0
        kill -0 "$app_pid" 2>/dev/null || fail "the application ended while waiting until $what"
        sleep 0.1
    done
    fail "not within a minute: $what"
}
said() { grep -q "^ZIVU: the sound server $1" "$work/app.err"; }
# tile_light: the share of bright pixels in the level meter's tile, below the bar;
# message_light: the share of text pixels in the middle of the band under the bar, where a
# message too long for the bar shows in a box of its own.
tile_light() { bright_share "$shot" "$ex" $((ey + bar + 10)) "$ew" $((eh - bar - 20)) 90; }
message_light() { bright_share "$shot" $((ex + 250)) $((ey + bar + 2)) $((ew - 500)) 30 110; }
message_shown() { shoot message && at_least "$(message_light)" "$(awk -v q="$quiet" 'BEGIN { print q + 0.01 }')"; }
lit() { shoot lit && at_least "$(tile_light)" "$(awk -v d="$dark" 'BEGIN { print d + 0.01 }')"; }
recording() { [ "$(streams_at_server)" -ge "$1" ]; }
server_gone() { ! kill -0 "$server" 2>/dev/null; }
filming() { [ -n "$(film_being_written "$app_pid" "$films")" ]; }

player_pid=
for row in "${cases[@]}"; do
    IFS='|' read -r name source film before <<<"$row"
    home="$work/$name" films="$work/$name/films"
    start_pulse "$work/$name/pulse" || fail "no sound server ($name)"
    # The tone plays from the start, but into the server that comes back.
    if [ "$before" != back ]; then
        paplay --device=zivu_signal "$work/tone.wav" &
        player_pid=$!
    fi
    film_folder_prefs "$home" "$films"
    noting_xdg_open "$home/bin" "$home/xdg-open.log"
    input_only_audio "$home"
    variables=(HOME="$home" PATH="$home/bin:$PATH" ZIVU_SOURCE="$source" ZIVU_TILES=100 ZIVU_LAYOUT=0 ZIVU_PALETTE=0)
    [ "$film" = 1 ] && variables+=(ZIVU_FILM=2)
    env "${variables[@]}" "$app" >"$work/app.out" 2>"$work/app.err" &
    app_pid=$!

    waited_for "its window is on the screen ($name)" editor_area
    # The device's record stream, and the capture's for system audio.
    waited_for "it records from the sound server ($name)" recording $((1 + source))
    [ "$film" = 1 ] && waited_for "its film is being written ($name)" filming
    if [ -n "$player_pid" ]; then
        kill "$player_pid" 2>/dev/null
        wait "$player_pid" 2>/dev/null
        player_pid=
    fi
    server=$(cat "$work/$name/pulse/run/pid")
    kill -9 "$server"
    case "$before" in
        said) waited_for "it says that the sound server went away ($name)" said "went away" ;;
        back)
            xdotool mousemove 0 0 # the tile overlay labels the tile under the pointer
            shoot silent
            dark=$(tile_light)
            quiet=$(message_light)
            waited_for "it says that the sound server went away ($name)" said "went away"
            eventually message_shown || fail "no message in the bar after the server went away (see $shot)"
            # A new daemon refuses to start while the old one's pid still exists.
            waited_for "the killed sound server has gone ($name)" server_gone
            start_pulse "$work/$name/pulse" || fail "the sound server did not start again ($name)"
            waited_for "it says that the sound server came back ($name)" said "came back"
            waited_for "it records from the sound server again ($name)" recording 1
            paplay --device=zivu_signal "$work/tone.wav" &
            player_pid=$!
            eventually lit || fail "the level meter did not light up with the tone ($(tile_light) lit, $dark before)"
            ;;
    esac

    # One close request, and the time until the application has ended.
    started=$(date +%s%N)
    for window in $(xdotool search --name '^ZIVU$' 2>/dev/null); do
        "$close_window" "$window" 2>/dev/null
    done
    for _ in $(seq 3000); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.02; done
    took=$(awk -v a="$started" -v b="$(date +%s%N)" 'BEGIN { printf "%.2f", (b - a) / 1e9 }')
    if kill -0 "$app_pid" 2>/dev/null; then
        fail "still running $took s after its window was closed ($name)"
    fi
    wait "$app_pid"
    status=$?
    app_pid=
    [ "$status" -eq 0 ] || fail "exit status $status after the window was closed ($name)"
    above "$took" "$closeLimit" && fail "it took $took s to end after its window was closed ($name)"
    [ "$before" = at-once ] || said "went away" || fail "it never said that the sound server went away ($name)"
    if [ "$film" = 1 ]; then
        kept=("$films"/*.mp4)
        [ -f "${kept[0]}" ] && [ "$(stream_field "${kept[0]}" v:0 codec_name)" = h264 ] ||
            fail "no film kept in the film folder ($name): $(ls -A "$films")"
    fi
    echo "ok: $name: the sound server killed ($before), the window closed, ended in $took s"
    [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null
    player_pid=
    stop_pulse
done
