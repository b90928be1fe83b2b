#!/usr/bin/env bash
# The menus, panels and films of the real standalone application under Xvfb, used as a
# person uses them: clicks and keys through xdotool, checked in screenshots, in the
# preset file it writes (read back with Python's json), in the films it makes (ffprobe,
# ffmpeg) and in the state it keeps when it quits. A stand-in xdg-open first on PATH
# records the folders the program asks to show. A private PulseAudio daemon is the audio
# device. The pictures and the two films are kept in SHOTS_DIR.
#
#  1. The preset menu, driven by keys, loads "session": the swatch and the tiles change.
#  2. "save current as..." with a typed name writes "my look.json"; the preset is then
#     in stepping and under "YOURS" in the menu.
#  3. The layout, palette and tile menus change the screen.
#  4. A SETTINGS slider changes the look that the application keeps.
#  5. The film menu starts a vertical film and STOP ends it: the film is in
#     $XDG_VIDEOS_DIR/ZIVU and its folder was shown.
#  6. The texts panel's title and artist go on the next film's title card; F stops that
#     film and opens no menu.
set -uo pipefail
app="$1"
close_window="$2"
state_tool="$3"
shots="$4"

source "$(dirname "$0")/../tools/app_script.sh"
source "$tools/top_bar.sh"
source "$tools/film_in_progress.sh"

export HOME="$work/home" XDG_VIDEOS_DIR="$work/my videos"
unset XDG_CONFIG_HOME ZIVU_SOURCE ZIVU_TILES ZIVU_LAYOUT ZIVU_PALETTE ZIVU_AUDITION ZIVU_OFFLINE ZIVU_FILM \
    ZIVU_FILM_LOOK
mkdir -p "$HOME" "$shots" "$work/bin"
rm -f "$shots"/*.png "$shots"/*.mp4
presets="$HOME/.config/Quillfen/ZIVU/presets"
settings="$HOME/.config/ZIVU.settings"
films="$XDG_VIDEOS_DIR/ZIVU"
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" >>"$work/xdg-open.log"
SCRIPT
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

start_xvfb || fail "no X display"
"$close_window" --atoms
# A sound server gives the application an audio device, so films carry audio.
start_pulse "$work/pulse" || fail "no sound server"

# The first preset's grid with tiles that stand still in silence (its mesa sways by itself;
# the shower has no drop to draw), so that what the window changes by itself at the start
# is the starfield alone, and nothing drawn beside a panel takes its colour.
ZIVU_TILES=101,11,100,102,104 ZIVU_LAYOUT=17 "$app" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
for _ in $(seq 100); do
    editor_area && break
    kill -0 "$app_pid" 2>/dev/null || fail "the application ended before its window opened"
    sleep 0.1
done
sleep 2
editor_area || fail "no window"

keys() { xdotool key --delay 60 "$@"; }

# The pieces of the screen that the checks compare.
swatch() { convert "$shot" -crop "4x4+$((ex + 70))+$((ey + 15))" +repage -scale 1x1! -format '%[pixel:p{0,0}]' info:; }
# tiles_differ A B: the tiles of the two shots differ well beyond what the window changes by
# itself in a second (noise, measured at the start: the starfield twinkles).
tiles_differ() { [ "$(differing_pixels "$1" "$2" "$ex" $((ey + bar)) "$ew" $((eh - bar)))" -gt "$changed" ]; }
# The preset label's words as column runs: equal runs, the same name (a lit button, as
# after a click, keeps its runs).
# tint_shift A B: whether the tiles' mean colour moved by more than 0.5% in some channel.
tiles_tint() { convert "$1" -crop "${ew}x$((eh - bar))+$ex+$((ey + bar))" +repage -scale 1x1! -format '%[fx:r*100] %[fx:g*100] %[fx:b*100]' info:; }
tint_shift() {
    awk -v a="$(tiles_tint "$1")" -v b="$(tiles_tint "$2")" 'BEGIN {
        split(a, x, " "); split(b, y, " "); d = 0
        for (i = 1; i <= 3; ++i) { e = x[i] - y[i]; if (e < 0) e = -e; if (e > d) d = e }
        exit !(d > 0.5) }'
}
label_runs() { text_runs "$1" $((ex + 106)) $((ey + 8)) 156 18 60 | tr '\n' ' '; }
label_differs() { [ "$(label_runs "$1")" != "$(label_runs "$2")" ]; }
# A menu's face is painted flat in #101016.
menu_shown() { shoot "$1" && at_least "$(exact_share "$shot" "$ex" $((ey + bar)) "$ew" $((eh - bar)) '#101016')" 0.03; }
menu_gone() { shoot "$1" && below "$(exact_share "$shot" "$ex" $((ey + bar)) "$ew" $((eh - bar)) '#101016')" 0.005; }
panel_gone() { shoot "$1" && ! colour_box "$shot" "$ex" "$ey" "$ew" "$eh" '#111118' >/dev/null; }
# panel_box NAME: sets px py pw ph to the editor area of the open panel (its own colour),
# waiting for it up to a minute (a limit that only ends a hung test).
panel_box() {
    local box
    for _ in $(seq 240); do
        shoot "$1"
        box=$(colour_box "$shot" "$ex" "$ey" "$ew" "$eh" '#111118') && break
        sleep 0.25
    done
    [ -n "$box" ] || return 1
    read -r px py pw ph <<<"$box"
}
# choose NAME KEY...: types the keys into the open menu, waits until it has closed, and
# takes the screenshot NAME with the pointer parked.
choose() {
    local name="$1"
    shift
    keys "$@"
    eventually menu_gone "$name-menu-closed" || fail "the menu stayed open ($name, see $shot)"
    sleep 0.5
    park
    shoot "$name"
}
# recording: a film is being written (without a name until it is complete).
recording() { film_being_written "$app_pid" "$films" >/dev/null; }
# open_menu X NAME: clicks the bar button at X and waits for its menu.
open_menu() {
    click_at "$1" 17
    eventually menu_shown "$2" || fail "no menu opened ($2, see $shot)"
}

shoot still
park
sleep 1
shoot still
shoot start
start_shot="$shot"
noise=$(differing_pixels "$shots/still.png" "$start_shot" "$ex" $((ey + bar)) "$ew" $((eh - bar)))
changed=$((noise * 8 + 600))
start_swatch=$(swatch)
# The right-hand buttons, from the left: LAYOUT PALETTE AUTO FILM HIDE SETTINGS ?
right0=$((ew - 470))
for n in 1 2 3 4 5 6 7; do
    read -r x _ <<<"$(bar_word "$right0" "$ew" "$n")"
    [ -n "$x" ] || fail "the bar shows fewer than seven buttons at the right (see $shot)"
    buttons+=("$x")
done
layout_x=${buttons[0]} palette_x=${buttons[1]} film_x=${buttons[3]} settings_x=${buttons[5]}
preset_x=$((106 + 78))
echo "ok: the window is up ($noise pixels change by themselves in a second); LAYOUT at $layout_x, PALETTE at $palette_x, FILM at $film_x, SETTINGS at $settings_x"

# ---- 1. The preset menu by keyboard ----
open_menu "$preset_x" preset-menu
choose session Down Down Down Return # the third row: "session"
[ "$(swatch)" != "$start_swatch" ] || fail "the palette swatch did not change (see $shot)"
tiles_differ "$start_shot" "$shot" || fail "the tiles did not change (see $shot)"
label_differs "$start_shot" "$shot" || fail "the preset label did not change (see $shot)"
session_shot="$shot"
echo "ok: the preset menu, driven by keys, loads a built-in preset"

# ---- 2. Save current as... ----
open_menu "$preset_x" preset-menu-save
keys Up Return # the last item without user presets: "save current as..."
panel_box name-panel || fail "no name panel (see $shot)"
sleep 1
xdotool type --delay 40 "my look"
keys Return
eventually test -f "$presets/my look.json" || fail "no preset file: $(ls -la "$presets" 2>&1)"
python3 - "$presets/my look.json" <<'PY' || fail "the preset file is not what was saved"
import json, sys
raw = open(sys.argv[1], "rb").read()
assert not raw.startswith(b"\xef\xbb\xbf"), "a byte-order mark"
assert b"\r\n" in raw and raw.count(b"\n") == raw.count(b"\r\n"), "line breaks are not CR LF"
preset = json.loads(raw.decode("utf-8"), object_pairs_hook=lambda pairs: pairs)
keys = [k for k, _ in preset]
assert keys == ["layout", "palette", "tiles", "glow", "speed", "sens", "lineW", "stars"], keys
values = dict(preset)
# "session": grid 15 (hero + strip), palette 0, halo, loudness, true peak, goniometer.
assert values["layout"] == 15 and values["palette"] == 0, values
assert values["tiles"] == [28, 102, 101, 106], values["tiles"]
for key, expected in (("glow", 1.05), ("speed", 1.0), ("sens", 1.0), ("lineW", 1.0), ("stars", 0.85)):
    assert abs(values[key] - expected) < 1e-6, (key, values[key])
PY
echo "ok: \"save current as...\" writes my look.json with the look, its keys in order, CR LF, no BOM"

park
sleep 0.5
shoot saved
saved_shot="$shot"
label_differs "$session_shot" "$saved_shot" || fail "the preset label does not show the saved name (see $shot)"
keys Left # "mastering"
sleep 0.5
shoot mastering
label_differs "$saved_shot" "$shot" || fail "the left arrow did not step away from my look (see $shot)"
keys Right # back to the user's preset, after the last built-in one
sleep 0.5
shoot my-look
label_differs "$saved_shot" "$shot" && fail "the right arrow did not step to my look (see $shot)"
tiles_differ "$shots/mastering.png" "$shot" || fail "stepping to my look did not bring its tiles back (see $shot)"
keys Left
sleep 0.5
open_menu "$preset_x" preset-menu-yours
choose from-yours Up Up Up Return # above "save current as..." and "delete": the user's "my look"
label_differs "$saved_shot" "$shot" && fail "the menu's YOURS entry did not load my look (see $shot)"
echo "ok: the saved preset is in stepping and under YOURS"

# ---- 3. Layout, palette and tile menus ----
before="$shot"
open_menu "$layout_x" layout-menu
choose single Down Return # "single"
tiles_differ "$before" "$shot" || fail "the layout menu did not change the tiles (see $shot)"
before="$shot"
before_swatch=$(swatch)
open_menu "$palette_x" palette-menu
choose ruby Down Down Down Down Down Down Return # "ruby"
[ "$(swatch)" != "$before_swatch" ] || fail "the palette menu did not change the swatch (see $shot)"
tint_shift "$before" "$shot" || fail "the palette menu did not change the tiles' colours (see $shot)"
before="$shot"
xdotool mousemove $((ex + ew / 2)) $((ey + eh / 2)) click 3
eventually menu_shown tile-menu || fail "a right click on the tile opened no menu (see $shot)"
choose skyline Down Down Down Return # "skyline"
tiles_differ "$before" "$shot" || fail "the tile menu did not change the tile (see $shot)"
echo "ok: the layout, palette and tile menus change the screen"

# ---- 4. A settings slider ----
click_at "$settings_x" 17
panel_box settings-panel || fail "no settings panel (see $shot)"
[ "$pw" -ge 290 ] && [ "$ph" -ge 380 ] || fail "the settings panel is ${pw}x$ph"
# The glow slider's track runs from x 18 to 282 of the panel, 44 pixels below its top.
xdotool mousemove $((ex + px + 24)) $((ey + py + 44)) click 1
sleep 0.3 # the box swallows a click in its first 0.2 s without closing
# Outside on the bar's ZIVU word, where a click does nothing else even if it got through:
# the box closes.
click_at 40 17
eventually panel_gone settings-closed || fail "the settings panel stayed open (see $shot)"
echo "ok: a settings slider moved (the kept look is checked at the end)"

# ---- 5. A vertical film from the menu ----
park
open_menu "$film_x" film-menu
keys Down Return # "9:16  vertical"
eventually recording || fail "no film is being written in $films: $(ls -a "$films" 2>&1)"
sleep 3
click_at "$film_x" 17 # the button reads STOP now
eventually grep -qxF "$films" "$work/xdg-open.log" 2>/dev/null ||
    fail "the film's folder was not shown: $(cat "$work/xdg-open.log" 2>&1)"
first_film=$(ls "$films"/*.mp4 | sed -n 1p)
size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 "$first_film")
[ "$size" = "1080,1920" ] || fail "the film is $size, not 1080 x 1920"
echo "ok: the film menu starts a vertical film, STOP ends it, and $(basename "$first_film") is announced in its folder"

# ---- 6. The texts panel dresses the next film ----
park
open_menu "$film_x" film-menu-texts
keys Down Down Down Down Down Down Down Down Down Return # "Title and artist..."
panel_box texts-panel || fail "no texts panel (see $shot)"
click_at $((px + 150)) $((py + 27)) # the title field
sleep 0.5
xdotool type --delay 40 "NIGHT DRIVE"
keys Return
sleep 0.5
# The click makes sure of the field on a busy machine, where a letter typed right after
# Return could still reach the title.
click_at $((px + 150)) $((py + 61)) # the artist field
sleep 0.5
xdotool type --delay 40 "THE BAND"
sleep 0.3
keys Return
sleep 1
park
open_menu "$film_x" film-menu-second
keys Down Return
eventually recording || fail "no second film is being written: $(ls -a "$films" 2>&1)"
sleep 3
keys f
sleep 1
menu_gone after-f || fail "F while recording opened a menu (see $shot)"
shown_twice() { [ "$(grep -cxF "$films" "$work/xdg-open.log")" -ge 2 ]; }
eventually shown_twice || fail "F did not end the second film"
second_film=$(ls "$films"/*.mp4 | grep -vxF "$first_film" | sed -n 1p)
cp "$first_film" "$shots/film-plain.mp4"
cp "$second_film" "$shots/film-card.mp4"
for name in plain card; do
    ffmpeg -v error -ss 1 -i "$shots/film-$name.mp4" -frames:v 1 -y "$shots/film-$name.png" && [ -f "$shots/film-$name.png" ] ||
        fail "no frame of the $name film: $(ffprobe -v error -show_entries format=duration:stream=nb_frames -of csv=p=0 "$shots/film-$name.mp4" 2>&1 | tr '\n' ' ')"
done
# The cover card's title lies under its artwork card: (0.08 w, 0.17 h + 0.58 w + 0.035 h,
# 0.84 w, 0.17 w) of a 1080 x 1920 film.
plain=$(bright_share "$shots/film-plain.png" 86 1020 907 184 235)
card=$(bright_share "$shots/film-card.png" 86 1020 907 184 235)
awk -v c="$card" -v p="$plain" 'BEGIN { exit !(c > 0.02 && c > 4 * p) }' ||
    fail "no title on the second film's card (white share $card, $plain without it)"
# The card itself: the placeholder artwork square at (226.8, 326.4), 626 pixels wide.
[ "$(differing_pixels "$shots/film-plain.png" "$shots/film-card.png" 260 360 560 560)" -gt 50000 ] ||
    fail "the second film has no artwork card"
echo "ok: the texts panel's title goes on the next film's card; F stops the film and opens no menu"

# ---- The kept look ----
for w in $(xdotool search --name '^ZIVU$'); do "$close_window" "$w"; done
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "still running 10 s after its window was closed"
wait "$app_pid" || fail "exit status $?"
app_pid=
"$state_tool" print "$settings" >"$work/state.txt" || fail "the settings hold no readable state"
glow=$(sed -n 's/^glow=//p' "$work/state.txt")
awk -v g="$glow" 'BEGIN { exit !(g < 0.3) }' || fail "the glow slider did not change the kept look: glow=$glow"
grep -qx 'filmTitle=NIGHT DRIVE' "$work/state.txt" || fail "the film title was not kept: $(grep film "$work/state.txt")"
grep -qx 'filmArtist=THE BAND' "$work/state.txt" || fail "the film artist was not kept"
grep -qx 'preset=custom' "$work/state.txt" || fail "the tile change did not make the look custom: $(grep preset "$work/state.txt")"
echo "ok: the application keeps the slider's glow ($glow), the film's texts and the custom look"
echo "screenshots in $shots"
