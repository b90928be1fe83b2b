#!/usr/bin/env bash
# System audio in the real standalone application under Xvfb, driven as a person does. A
# private PulseAudio daemon plays a 997 Hz sine of amplitude 0.5 (-9.03 dBFS RMS) into its
# default sink zivu_system; the application's own output goes to zivu_out (PULSE_SINK) and
# its audio input, the default source zivu_signal.monitor, stays silent.
#
# Run 1: one level meter tile. A click on INPUT turns it into SYSTEM (the preferences hold
#        source 1 at once) and the level meter lights up against a screenshot taken before.
#        Unloading the default sink while SYSTEM is on brings INPUT back (source 0 in the
#        preferences) with a message in the bar, and the meter goes dark.
# Run 2: with ZIVU_SOURCE=1 and ZIVU_FILM=2 the square film that the application records
#        holds the tone in its audio at its level.
# The pictures are kept in OUT_DIR.
set -uo pipefail
app="$1"
close_window="$2"
out="$3"

source "$(dirname "$0")/../tools/app_script.sh"
source "$(dirname "$0")/../film/film_tools.sh"
shots="$out"
source "$tools/top_bar.sh"
fail() { echo "FAIL: $*"; [ -f "$work/app.err" ] && own_lines "$work/app.err" | tail -20; exit 1; }

unset XDG_CONFIG_HOME ZIVU_SOURCE ZIVU_TILES ZIVU_LAYOUT ZIVU_PALETTE ZIVU_AUDITION ZIVU_OFFLINE ZIVU_FILM
mkdir -p "$out"
rm -f "$out"/*.png
tone_db=-9.03 # 20 log10(0.5 / sqrt 2)
sox -R -q -n -r 48000 -c 2 -e floating-point -b 32 "$work/tone.wav" synth 120 sine 997 vol 0.5 || fail "no tone"

start_xvfb || fail "no X display"
"$close_window" --atoms
start_pulse "$work/pulse" || fail "no sound server"

# system_sink: a fresh default sink zivu_system with the tone playing into it.
system_sink() {
    system_module=$(pactl load-module module-null-sink sink_name=zivu_system rate=48000 channels=2) &&
        pactl set-default-sink zivu_system || fail "could not make the system sink"
    paplay --device=zivu_system "$work/tone.wav" &
    player_pid=$!
    sleep 0.5
}

# start_app HOME VAR=VALUE...: the application with its own home and that environment.
start_app() {
    local home="$1"
    shift
    mkdir -p "$home"
    env HOME="$home" PULSE_SINK=zivu_out "$@" "$app" >"$work/app.out" 2>"$work/app.err" &
    app_pid=$!
    for _ in $(seq 600); do
        editor_area && return 0
        kill -0 "$app_pid" 2>/dev/null || fail "the application ended before its window opened"
        sleep 0.1
    done
    fail "no window"
}

# patiently COMMAND...: as eventually, for up to 10 s (a sound server's first packet can
# take a couple of seconds).
patiently() { eventually "$@" || eventually "$@"; }

pref() { sed -n -E "s/.*<VALUE name=\"$1\" val=\"([^\"]*)\".*/\1/p" "$prefs" 2>/dev/null; }
source_is() { [ "$(pref source)" = "$1" ]; }

# source_button: the first word of the bar between x 290 and 480 (INPUT, or SYSTEM, which
# is wider): sets button_x (its centre, editor pixels) and button_w.
source_button() {
    local run first last
    run=$(text_runs "$shot" $((ex + 290)) $((ey + 8)) 190 18 110 | sed -n 1p)
    [ -n "$run" ] || return 1
    read -r first last <<<"$run"
    button_x=$((290 + (first + last) / 2))
    button_w=$((last - first + 1))
}

# tile_light: the share of bright pixels in the level meter's tile, below the bar.
tile_light() { bright_share "$shot" "$ex" $((ey + bar + 10)) "$ew" $((eh - bar - 20)) 90; }
# message_light: the share of text pixels where the bar shows its messages.
message_light() { bright_share "$shot" $((ex + 490)) $((ey + 8)) $((ew - 490 - 440)) 18 110; }

lit() { shoot lit && at_least "$(tile_light)" "$(awk -v d="$dark" 'BEGIN { print d + 0.01 }')"; }
dark_again() { shoot dark-again && below "$(tile_light)" "$(awk -v d="$dark" 'BEGIN { print d + 0.005 }')"; }
back_on_input() { source_is 0; }
quiet_bar() { shoot quiet && below "$(message_light)" 0.001; }

# ---- Run 1 ----
system_sink
home="$work/home-1"
prefs="$home/.config/Quillfen/ZIVU/prefs.xml"
start_app "$home" ZIVU_TILES=100 ZIVU_LAYOUT=0 ZIVU_PALETTE=0
xdotool mousemove 0 0 # the tile overlay labels the tile under the pointer
sleep 3
shoot input
dark=$(tile_light)
source_button || fail "no INPUT in the bar (see $shot)"
input_width=$button_w
echo "ok: the window opens on the input; the level tile is dark ($dark lit)"

xdotool mousemove $((ex + button_x)) $((ey + 17)) click 1
xdotool mousemove 0 0
patiently source_is 1 || fail "INPUT did not choose system audio: $(cat "$prefs" 2>/dev/null)"
patiently lit || fail "the level meter did not light up with system audio ($(tile_light) lit, see $shot)"
source_button || fail "no source button in the bar (see $shot)"
system_width=$button_w
[ "$system_width" -gt "$input_width" ] || fail "the button reads no wider than INPUT ($system_width, see $shot)"
echo "ok: INPUT turns into SYSTEM and the level meter shows the tone ($(tile_light) lit, $dark before)"

# The message about choosing system audio lasts 3 s.
eventually quiet_bar || fail "a message stays in the bar (see $shot)"
pactl unload-module "$system_module" || fail "could not unload the system sink"
# The message stays 7 s: look for it from the moment the sink goes, however slow the shots.
loss_message() { shoot stopped && at_least "$(message_light)" 0.01; }
eventually loss_message || fail "no message in the bar after the sink went away (see $shot)"
patiently back_on_input || fail "the application did not go back to the input after the sink went away"
source_button && [ "$button_w" -lt "$system_width" ] || fail "the button still reads SYSTEM (see $shot)"
patiently dark_again || fail "the level meter stays lit ($(tile_light) lit, see $shot)"
echo "ok: unloading the sink brings INPUT back with a message, and the meter goes dark"
quit_app "the tone run"
kill "$player_pid" 2>/dev/null
player_pid=

# ---- Run 2 ----
system_sink
home="$work/home-2"
films="$work/films"
film_folder_prefs "$home" "$films"
noting_xdg_open "$work/bin" "$work/xdg-open.log"
start_app "$home" PATH="$work/bin:$PATH" TMPDIR="$work" ZIVU_SOURCE=1 ZIVU_FILM=2 ZIVU_TILES=1,100,102,19
# The film starts 2.5 s after the window opens and stops 10 s later; then it is finalised.
for _ in $(seq 300); do
    [ -s "$work/xdg-open.log" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "the application ended during the film"
    sleep 0.1
done
[ -s "$work/xdg-open.log" ] || fail "no film was announced within 30 s"
film=$(ls "$films"/*.mp4 2>/dev/null | sed -n 1p)
[ -f "$film" ] || fail "no film in $films"
# Away from the edges, where the encoder's priming and the last block lie.
rms=$(ffmpeg -nostats -hide_banner -ss 1 -t 8 -i "$film" -vn -af astats=measure_perchannel=none -f null - 2>&1 |
    awk '! done && /RMS level dB/ { print $NF; done = 1 }')
within "$rms" "$tone_db" 0.5 || fail "the tone's level in the film is $rms dB RMS, $tone_db was played"
echo "ok: with ZIVU_SOURCE=1 the film holds the system's tone at $rms dB RMS ($tone_db played)"
quit_app "the film run"
echo "screenshots in $out"
