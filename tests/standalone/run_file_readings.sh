#!/usr/bin/env bash
# The readings start again with every file: the real standalone application under Xvfb,
# its sound through a private PulseAudio daemon, with the true-peak, numbers, loudness and
# status meters on "2 x 2" and the starfield off (run 0 makes the settings that say so).
#
# Run 1: a quiet file alone (a -20 dBFS sine, through ZIVU_AUDITION), pictured once its
#        readings hold still twenty seconds or more into the file. The sine fades in over
#        its first quarter second: a player whose read-ahead starts a few blocks late (it
#        plays silence until then) makes no step, whose ringing would read as a higher true
#        peak; twenty seconds in, the fade no longer reaches the integrated loudness's
#        tenths nor the loudness range.
# Run 2: a loud file (clipping pink noise that swells and fades) plays for six seconds or
#        more, then the quiet file is opened through O and the file dialog; pictured as in
#        run 1, the four meters equal those of run 1 pixel for pixel, the status meter's
#        clock (SINCE RESET) and the rows next to it aside.
# Run 3: a file whose loudest moment comes at its very start (a -30 dBFS sine with 20 ms
#        at -3 dBFS at 0.05 s) through ZIVU_AUDITION, then named on the command line (as a
#        desktop's "Open with" does): pictured as in run 1, the meters of the two equal.
# The pictures stay in SHOTS_DIR.
set -uo pipefail
app="$1"
close_window="$2"
state_tool="$3"
shots="$4"

source "$(dirname "$0")/../tools/app_script.sh"
source "$tools/top_bar.sh"

export HOME="$work/home"
unset XDG_CONFIG_HOME ZIVU_SOURCE ZIVU_AUDITION ZIVU_OFFLINE ZIVU_FILM ZIVU_FILM_LOOK
mkdir -p "$HOME/Music" "$shots"
rm -f "$shots"/*.png
quiet="$HOME/Music/quiet sine.wav"
loud="$HOME/Music/loud.wav"
sox -R -q -n -r 48000 -c 2 -b 16 "$quiet" synth 120 sine 1000 vol 0.1 fade h 0.25 || fail "no quiet file"
sox -R -V1 -n -r 48000 -c 2 -b 16 "$loud" synth 20 pinknoise synth 20 sine amod 0.25 100 gain 14 ||
    fail "no loud file"
burst="$HOME/Music/burst at the start.wav"
sox -R -q -n -r 48000 -c 2 -b 16 "$work/burst-sine.wav" synth 120 sine 1000 vol 0.0316 &&
    sox -R -q -n -r 48000 -c 2 -b 16 "$work/burst-only.wav" synth 0.02 sine 1000 vol 0.6764 pad 0.05 &&
    sox -R -q -m -v 1 "$work/burst-sine.wav" -v 1 "$work/burst-only.wav" "$burst" || fail "no burst file"

start_xvfb || fail "no X display"
"$close_window" --atoms
start_pulse "$work/pulse" || fail "no sound server"

file_top=$((bar + 30))

# ---- Run 0: settings without the starfield, whose stars move ----
app_env=()
start_app setup
quit_app setup
"$state_tool" set "$HOME/.config/ZIVU.settings" stars=0 || fail "could not turn the starfield off"
app_env=(ZIVU_TILES=101,113,102,111 ZIVU_LAYOUT=9 ZIVU_PALETTE=0)

# rest: the pointer rests on the bar's empty middle: no tile is hovered, and without a
# window manager the keyboard focus follows it.
rest() { editor_area && read -r ex ey ew eh <<<"$area" && xdotool mousemove $((ex + ew / 2)) $((ey + 17)); }

# played_at_least SECONDS LENGTH: in the last screenshot the timeline's playhead (a column
# of opaque white) stands SECONDS or more into a file of LENGTH s. The timeline is the
# longest lit run of the file row's middle line: its bars fill every column.
played_at_least() {
    local span head
    span=$(text_runs "$shot" "$ex" $((ey + bar + 13)) "$ew" 4 40 |
        awk '$2 - $1 > most { most = $2 - $1; span = $1 " " $2 } END { print span }')
    head=$(convert "$shot" -crop "${ew}x30+$ex+$((ey + bar))" +repage -fuzz 1% -fill white -opaque '#ffffff' \
        -fill black +opaque white -colorspace gray -scale "${ew}x1!" -depth 8 txt:- |
        awk -F'[,:() ]+' '! done && /^[0-9]/ && $3 + 0 >= 150 { print $1; done = 1 }')
    [ -n "$span" ] && [ -n "$head" ] || return 1
    read -r first last <<<"$span"
    awk -v x="$head" -v a="$first" -v b="$last" -v s="$1" -v l="$2" 'BEGIN { exit !(b > a && (x - a) / (b - a) >= s / l) }'
}

# meters NAME: the four meters of the last screenshot into SHOTS/NAME-K.png (K = 0..3, the
# grid's order), the status meter (3) down to its seventh row (BALANCE), out of reach of
# the glow of SINCE RESET, the tenth: its rows start 40 s below the tile's top and follow
# each other every 17 s (s, the tile's scale, is the square root of its area over 380, from
# 0.7 to 3.4).
meters() {
    local k x y w h top=$((ey + file_top)) tw=$((ew / 2)) th=$(((eh - file_top) / 2))
    for k in 0 1 2 3; do
        x=$((ex + (k % 2) * tw)) y=$((top + (k / 2) * th)) w=$tw h=$th
        [ "$k" -eq 3 ] && h=$(awk -v w="$tw" -v h="$th" 'BEGIN {
            s = sqrt(w * h) / 380; if (s < 0.7) s = 0.7; if (s > 3.4) s = 3.4; print int((40 + 6 * 17 + 8) * s) }')
        convert "$shot" -crop "${w}x$h+$x+$y" +repage "$shots/$1-$k.png"
    done
}

# same_meters A B: the meters of pictures A and B are equal, pixel for pixel.
same_meters() {
    local k
    for k in 0 1 2 3; do
        [ "$(compare -metric AE "$shots/$1-$k.png" "$shots/$2-$k.png" null: 2>&1 | cut -d' ' -f1)" = 0 ] || return 1
    done
}

# settled NAME LENGTH: a picture (SHOTS/NAME.png, its meters beside it) taken twenty
# seconds or more into a file of LENGTH s, whose meters equal those of the picture before it.
settled() {
    shoot "$1"
    played_at_least 20 "$2" || return 1
    meters "$1"
    if [ -f "$shots/$1-previous-0.png" ] && same_meters "$1" "$1-previous"; then
        return 0
    fi
    for k in 0 1 2 3; do mv "$shots/$1-$k.png" "$shots/$1-previous-$k.png"; done
    sleep 0.5
    return 1
}

# ---- Run 1: the quiet file alone ----
app_env+=(ZIVU_AUDITION="$quiet")
start_app alone
rest
eventually settled alone 120 || fail "the quiet file's readings never held still (see $shot)"
echo "ok: the quiet file alone: its readings hold still"
quit_app alone

# ---- Run 2: the loud file, then the quiet one through O ----
unset 'app_env[-1]'
app_env+=(ZIVU_AUDITION="$loud")
start_app loud-first
rest
loud_played() { shoot loud && played_at_least 6 20; }
eventually loud_played || fail "the loud file did not play six seconds (see $shot)"
meters loud
same_meters loud alone && fail "the loud file reads as the quiet one (see $shot)"
echo "ok: the loud file played six seconds"

xdotool key o
for _ in $(seq 600); do dialog=$(xdotool search --name '^Open an audio file$' | sed -n 1p); [ -n "$dialog" ] && break; sleep 0.1; done
[ -n "$dialog" ] || fail "O opened no file dialog"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
# The dialog's file name box lies 62 pixels above its bottom edge.
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 62)) click 1
sleep 0.3
xdotool key ctrl+a type --delay 10 "$quiet"
xdotool key Return
sleep 0.5
xdotool search --name '^Open an audio file$' >/dev/null && xdotool key Return
dialog_gone() { ! xdotool search --name '^Open an audio file$' >/dev/null; }
eventually dialog_gone || fail "the file dialog did not close"
rest
# The playhead goes back to the start with the new file.
restarted() { shoot opened && ! played_at_least 3 120; }
eventually restarted || fail "the quiet file did not start (see $shot)"
eventually settled after-loud 120 || fail "the quiet file's readings never held still after the loud one (see $shot)"
for k in 0 1 2 3; do
    [ "$(compare -metric AE "$shots/after-loud-$k.png" "$shots/alone-$k.png" null: 2>&1 | cut -d' ' -f1)" = 0 ] ||
        fail "meter $k after the loud file differs from the quiet file alone (see $shots/after-loud-$k.png and $shots/alone-$k.png)"
done
echo "ok: opened after the loud file, the quiet file's true-peak, numbers, loudness and status meters equal those of the quiet file alone"
quit_app loud-first

# ---- Run 3: the burst at the start, through ZIVU_AUDITION and then from the command line ----
unset 'app_env[-1]'
app_env+=(ZIVU_AUDITION="$burst")
start_app burst-variable
rest
eventually settled burst-variable 120 || fail "the burst file's readings never held still (see $shot)"
same_meters burst-variable alone && fail "the burst file reads as the quiet one (see $shot)"
quit_app burst-variable
unset 'app_env[-1]'
app_args=("$burst")
start_app burst-argument
rest
eventually settled burst-argument 120 || fail "the burst file named on the command line never held still (see $shot)"
for k in 0 1 2 3; do
    [ "$(compare -metric AE "$shots/burst-argument-$k.png" "$shots/burst-variable-$k.png" null: 2>&1 | cut -d' ' -f1)" = 0 ] ||
        fail "meter $k of the file named on the command line differs from ZIVU_AUDITION's (see $shots/burst-argument-$k.png and $shots/burst-variable-$k.png)"
done
echo "ok: a file named on the command line reads as through ZIVU_AUDITION"
quit_app burst-argument
echo "screenshots in $shots"
