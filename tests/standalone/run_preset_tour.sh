#!/usr/bin/env bash
# Every built-in preset in the real standalone application under Xvfb, as a person steps
# through them: a private PulseAudio daemon plays music-like noise into the default source
# that the application measures, and the right arrow moves on one preset a second from
# "control room" through all 46 back to "control room"; then the left arrow goes back one.
#
# The driver's error report is first shown to work: the probe's deliberate GL error must
# appear in it. Checked: every key press changes the preset label in the top bar; the application never
# ends by itself; the GL driver reports no error (Mesa, asked with MESA_DEBUG, writes every
# GL error the program causes to MESA_LOG_FILE); at the end the tiles still move and the
# window still answers a key; closing the window ends the application with status 0, and the
# state it keeps names "mastering", the preset the left arrow chose.
#
# No time is measured here: the frame-time budget of the heaviest grid is measured by the
# frame benchmark (bench/gl). The pictures are kept in SHOTS_DIR.
set -uo pipefail
app="$1"
close_window="$2"
state_tool="$3"
gl_probe="$4"
shots="$5"

source "$(dirname "$0")/../tools/app_script.sh"
fail() {
    echo "FAIL: $*"
    app_log_tail
    [ -s "$work/mesa.log" ] && head -20 "$work/mesa.log"
    exit 1
}
source "$tools/top_bar.sh"

for tool in sox pacat xdotool import convert compare; do
    command -v "$tool" >/dev/null || fail "$tool is missing"
done

export HOME="$work/home"
unset XDG_CONFIG_HOME ZIVU_SOURCE ZIVU_TILES ZIVU_LAYOUT ZIVU_PALETTE ZIVU_AUDITION ZIVU_OFFLINE ZIVU_FILM \
    ZIVU_FILM_LOOK
mkdir -p "$HOME" "$shots"
rm -f "$shots"/*.png
settings="$HOME/.config/ZIVU.settings"

start_xvfb || fail "no X display"
"$close_window" --atoms
start_pulse "$work/pulse" || fail "no sound server"
# Pink noise over a 110 Hz tone, pulsing twice a second, streamed for as long as the test runs.
sox -q -n -r 48000 -c 2 -b 16 -e signed -t raw - synth 3600 pinknoise synth 3600 sine mix 110 tremolo 2 90 vol 0.5 |
    pacat --device=zivu_signal --rate=48000 --channels=2 --format=s16le &
player_pid=$!

MESA_DEBUG=1 MESA_LOG_FILE="$work/probe.log" "$gl_probe" || fail "the GL error probe found no error to report"
grep -q GL_INVALID_ENUM "$work/probe.log" 2>/dev/null || fail "the GL driver does not report errors in MESA_LOG_FILE"
echo "ok: the GL driver writes a deliberate error to its log: $(head -1 "$work/probe.log")"

app_env=(MESA_DEBUG=1 MESA_LOG_FILE="$work/mesa.log")
start_app tour
park
sleep 1

# label_runs SHOT: the column runs of the preset label's words; different names, different runs.
label_runs() { text_runs "$1" $((ex + 106)) $((ey + 8)) 156 18 60 | tr '\n' ' '; }
label_moved_from() { shoot "$2" && [ "$(label_runs "$shot")" != "$1" ]; }
# gl_errors: the lines of the driver's error report (Mesa makes the file at its first one).
gl_errors() { cat "$work/mesa.log" 2>/dev/null | grep -c -i -E 'error|GL_INVALID|GL_OUT_OF'; }
alive() { kill -0 "$app_pid" 2>/dev/null || fail "the application ended by itself ($1)"; }

shoot start
start_runs=$(label_runs "$shot")
[ -n "$start_runs" ] || fail "no preset label in the bar (see $shot)"

runs="$start_runs"
for step in $(seq 1 46); do
    xdotool key Right
    sleep 1
    name=$(printf 'step-%02d' "$step")
    eventually label_moved_from "$runs" "$name" || fail "the right arrow did not change the preset at step $step (see $shot)"
    runs=$(label_runs "$shot")
    alive "step $step"
    [ "$(gl_errors)" = 0 ] || fail "a GL error at step $step"
done
[ "$runs" = "$start_runs" ] || fail "46 steps did not come back to the first preset (see $shot)"
echo "ok: the right arrow steps through all 46 presets and back to the first, with no GL error"

# The tiles still move, the window still answers.
shoot moving-a
sleep 1
shoot moving-b
moved=$(differing_pixels "$shots/moving-a.png" "$shots/moving-b.png" "$ex" $((ey + bar)) "$ew" $((eh - bar)))
[ "$moved" -gt 200 ] || fail "the tiles stand still at the end ($moved pixels moved in a second)"
xdotool key Left
eventually label_moved_from "$start_runs" back || fail "the left arrow did not change the preset (see $shot)"
echo "ok: at the end the tiles move ($moved pixels in a second) and the left arrow still steps"

close_until_ended "$close_window" "$app_pid" || fail "still running a minute after its window was closed"
wait "$app_pid"
status=$?
app_pid=
[ "$status" -eq 0 ] || fail "exit status $status after the window was closed"
[ "$(gl_errors)" = 0 ] || fail "a GL error while closing"
preset=$("$state_tool" print "$settings" | sed -n 's/^preset=//p')
[ "$preset" = mastering ] || fail "the kept state names the preset \"$preset\", not \"mastering\""
echo "ok: closing the window ends the application with status 0 and it keeps \"mastering\""
