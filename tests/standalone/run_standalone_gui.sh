#!/usr/bin/env bash
# The real standalone application under Xvfb, used as a person uses it: keys and clicks
# through xdotool, the file dialog, and the window pin; checked in screenshots, in the
# window's geometry, and in the two files it keeps between runs (the preferences
# ~/.config/Quillfen/ZIVU/prefs.xml and the settings ~/.config/ZIVU.settings). Sound goes
# through a private PulseAudio daemon, so an opened file plays. The pictures are kept in
# OUT_DIR.
#
# Run 1: H and ESC hide and show the top bar; double clicks on a tile do the same; the
#        right arrow steps the preset; O opens the dialog and the chosen WAV plays, with
#        the file's name, the timeline and the running time in the row under the bar.
# Run 2: the stepped preset is back; INPUT (system audio from the daemon) and PIN write the
#        preferences at once and PIN moves the window to the top right.
# Run 3: the window comes up pinned; without a sound server the stored system-audio source
#        falls back quietly.
#        Ends through SIGTERM.
# Run 4: a stored size larger than the screen gives an editor that fits the screen.
set -uo pipefail
app="$1"
close_window="$2"
state_tool="$3"
out="$4"

source "$(dirname "$0")/../tools/app_script.sh"
shots="$out"
source "$tools/top_bar.sh"

export HOME="$work/home"
unset XDG_CONFIG_HOME ZIVU_SOURCE ZIVU_TILES ZIVU_LAYOUT ZIVU_PALETTE ZIVU_AUDITION ZIVU_OFFLINE
mkdir -p "$HOME/Music" "$out"
rm -f "$out"/*.png
prefs="$HOME/.config/Quillfen/ZIVU/prefs.xml"
settings="$HOME/.config/ZIVU.settings"
tone="$HOME/Music/tone.wav"
sox -R -q -n -r 48000 -c 2 -b 16 "$tone" synth 30 sine 440 vol 0.5 || fail "no test file"

start_xvfb || fail "no X display"
"$close_window" --atoms
start_pulse "$work/pulse" || fail "no sound server"
screen_w=$(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1] }')
screen_h=$(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[2] }')
app_env=() # extra environment of the application

# quit_and_keep NAME [SIGNAL]: quit_app, and the application kept its settings.
quit_and_keep() {
    quit_app "$@"
    grep -q 'name="filterState"' "$settings" || fail "the plug-in state was not saved ($1)"
}

widened() { editor_area && read -r ex ey ew eh <<<"$area" && [ "$ew" -ge 1400 ]; }
dialog_gone() { ! xdotool search --name '^Open an audio file$' >/dev/null; }
timeline_shown() { shoot playing && at_least "$(colour_share "$shot" "$ex" $((ey + bar)) "$ew" 30 '#0d0d12')" 0.15; }
prefs_hold() { [ "$(pref source)" = "$1" ] && [ "$(pref pinned)" = "$2" ]; }
pinned_top_right() {
    window_geometry && read -r wx wy ww wh <<<"$geometry" && [ $((wx + ww)) -eq $((screen_w - 14)) ] && [ "$wy" -eq 14 ]
}

pref() { sed -n -E "s/.*<VALUE name=\"$1\" val=\"([^\"]*)\".*/\1/p" "$prefs" 2>/dev/null; }

# ---- Run 1 ----
start_app first
park
shoot start
[ "$ew" -eq 1100 ] && [ "$eh" -eq 680 ] || fail "a new window's editor is ${ew}x$eh, not 1100x680"
at_least "$(bar_colour_share)" 0.6 || fail "no top bar (see $shot)"
at_least "$(bright_share "$shot" $((ex + 18)) $((ey + 8)) 44 18 110)" 0.02 || fail "no ZIVU word in the bar"
start_label="$shot"
echo "ok: the window opens at 1100 x 680 with its top bar"

xdotool key h
bar_becomes hidden hidden || fail "H did not hide the top bar (see $shot)"
xdotool key Escape
bar_becomes shown shown || fail "ESC did not bring the top bar back (see $shot)"
echo "ok: H hides the top bar and ESC brings it back"

xdotool mousemove $((ex + 200)) $((ey + 200)) click --repeat 2 --delay 120 1
bar_becomes double-click-hidden hidden || fail "a double click on a tile did not hide the top bar (see $shot)"
sleep 0.6 # a pause, or the next two clicks count as the third and fourth of one series
xdotool mousemove $((ex + 200)) $((ey + 200)) click --repeat 2 --delay 120 1
bar_becomes double-click-shown shown || fail "a second double click did not show the top bar (see $shot)"
echo "ok: a double click on a tile toggles the top bar"

park
xdotool key Right
for _ in $(seq 240); do
    sleep 0.25
    shoot stepped
    [ "$(differing_pixels "$start_label" "$shot" $((ex + 106)) "$ey" 156 "$bar")" -gt 20 ] && break
done
[ "$(differing_pixels "$start_label" "$shot" $((ex + 106)) "$ey" 156 "$bar")" -gt 20 ] ||
    fail "the right arrow did not change the preset label (see $shot)"
sleep 0.5
shoot stepped
stepped_label="$shot"
echo "ok: the right arrow steps the preset"

# A wider window, whose size the next run brings back.
xdotool windowsize "$main_window" 1500 800
eventually widened || fail "the window did not widen (${ew}x$eh)"
sleep 0.5
shoot wide
before_file="$shot"
xdotool key o
for _ in $(seq 600); do dialog=$(xdotool search --name '^Open an audio file$' | sed -n 1p); [ -n "$dialog" ] && break; sleep 0.1; done
[ -n "$dialog" ] || fail "O opened no file dialog"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$dialog")"
# The dialog's file name box lies 62 pixels above its bottom edge.
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 62)) click 1
sleep 0.3
xdotool key ctrl+a type --delay 10 "$tone"
xdotool key Return
sleep 0.5
xdotool search --name '^Open an audio file$' >/dev/null && xdotool key Return
eventually dialog_gone || fail "the file dialog did not close"
park
eventually timeline_shown || fail "no timeline (see $shot)"
# The row under the bar (its own background around the file's overview) holds PAUSE,
# EJECT, the file's name, the timeline and the running time at its right end.
below "$(colour_share "$before_file" "$ex" $((ey + bar)) "$ew" 30 '#0d0d12')" 0.05 || fail "a timeline before the file"
read -r name_first name_last <<<"$(text_runs "$shot" "$ex" $((ey + bar + 8)) 400 14 110 | sed -n 3p)"
[ -n "$name_first" ] && [ $((name_last - name_first)) -ge 30 ] || fail "no file name beside EJECT (see $shot)"
time_x=$((ew - 14 - 80))
at_least "$(bright_share "$shot" $((ex + time_x)) $((ey + bar + 8)) 80 14 110)" 0.01 ||
    fail "no play time at the right end of the row (see $shot)"
first_playing="$shot"
# The audio device may take a moment to start on a busy machine.
moved=no
for _ in $(seq 80); do
    sleep 0.75
    shoot still-playing
    if [ "$(differing_pixels "$first_playing" "$shot" $((ex + time_x)) $((ey + bar)) 80 30)" -gt 5 ] &&
        [ "$(differing_pixels "$first_playing" "$shot" "$ex" $((ey + bar)) $((time_x - 10)) 30)" -gt 0 ]; then
        moved=yes
        break
    fi
done
[ "$moved" = yes ] || fail "the play time and the playhead do not move (see $shot)"
echo "ok: O opens the file dialog; the chosen file plays with its name, the timeline and its time under the bar"
quit_and_keep first
echo "ok: closed cleanly"

# ---- Run 2 ----
"$state_tool" print "$settings" >"$work/state.txt" || fail "the settings hold no readable state"
grep -qx 'preset=both worlds' "$work/state.txt" || fail "the stepped preset was not kept: $(grep preset "$work/state.txt")"
grep -qx 'w=1492' "$work/state.txt" || fail "the window size was not kept: $(grep -E '^[wh]=' "$work/state.txt" | tr '\n' ' ')"
start_app second
park
sleep 0.5
shoot restored
[ "$(differing_pixels "$stepped_label" "$shot" $((ex + 106)) "$ey" 156 "$bar")" -le 20 ] ||
    fail "the preset label differs from the one stepped to in the first run (see $shot)"
echo "ok: the settings file keeps the look between runs"

[ -f "$prefs" ] && fail "preferences written before a source or pin was chosen"
read -r input _ <<<"$(bar_word 290 480 1)"
read -r pin pin_width <<<"$(bar_word 290 480 2)"
[ -n "$input" ] && [ -n "$pin" ] || fail "no INPUT and PIN in the bar (see $shot)"
click_at "$input" 17
eventually prefs_hold 1 "" || fail "INPUT did not write source 1: $(cat "$prefs" 2>/dev/null)"
click_at "$pin" 17
eventually prefs_hold 1 1 || fail "PIN did not write pinned 1 beside source 1: $(cat "$prefs")"
eventually pinned_top_right || fail "the pinned window is at $geometry, not top right"
shoot pinned
[ "$ew" -eq 560 ] && [ "$eh" -eq 320 ] || fail "the pinned editor is ${ew}x$eh, not 560x320"
echo "ok: INPUT and PIN write the preferences at once; PIN moves the window to the top right"
quit_and_keep second

# ---- Run 3 ----
[ "$(pref source)" = 1 ] || fail "source 1 was not kept"
app_env=(PULSE_SERVER="unix:$work/no-sound-server")
start_app third
eventually pinned_top_right || fail "the window did not come up pinned: $geometry"
shoot pinned-again
[ "$ew" -eq 560 ] && [ "$eh" -eq 320 ] || fail "the pinned editor came up at ${ew}x$eh"
# Narrow, the bar shows INPUT from x 84 and then UNPIN, wider than PIN.
read -r _ unpin_width <<<"$(bar_word 80 300 2)"
[ "${unpin_width:-0}" -gt $((pin_width + 10)) ] || fail "no UNPIN in the bar (see $shot)"
[ "$(pref source)" = 0 ] || fail "the failed system source was kept: $(pref source)"
[ "$(pref pinned)" = 1 ] || fail "the pin was lost"
echo "ok: the next start comes up pinned; a stored system source falls back to the input without a crash"
quit_and_keep third TERM
echo "ok: SIGTERM quits cleanly and keeps the settings"

# ---- Run 4 ----
app_env=()
sed -i 's/<VALUE name="pinned" val="1"\/>/<VALUE name="pinned" val="0"\/>/' "$prefs"
"$state_tool" set "$settings" w=$((screen_w * 2)) h=$((screen_h * 2)) || fail "could not store a large size"
start_app fourth
shoot large
[ "$ew" -le "$screen_w" ] && [ "$eh" -le "$screen_h" ] || fail "the editor is ${ew}x$eh on a ${screen_w}x$screen_h screen"
window_geometry || fail "the window went away"
# The whole window, title bar and borders included, fills the screen and stays on it.
read -r wx wy ww wh <<<"$geometry"
[ "$wx" -ge 0 ] && [ "$wy" -ge 0 ] && [ $((wx + ww)) -le "$screen_w" ] && [ $((wy + wh)) -le "$screen_h" ] \
    || fail "the window $geometry leaves the ${screen_w}x$screen_h screen"
[ "$ww" -eq "$screen_w" ] || fail "the stored width was not used up to the screen: window $geometry"
echo "ok: a stored size of $((screen_w * 2))x$((screen_h * 2)) gives an editor of ${ew}x$eh at $ex,$ey (window $geometry)"
quit_and_keep fourth
echo "screenshots in $out"
