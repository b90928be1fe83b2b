#!/usr/bin/env bash
# The real standalone application at its default size (1100 x 680) with a file loaded, on
# a desktop with a window manager (openbox), checked in screenshots:
#   - while a film records, "filming..." shows whole; after F stops the film, the film's
#     "saved ZIVU ....mp4" shows whole (its text as wide as the framework measures it, so
#     neither cut nor shortened);
#   - with one preset of one's own, the preset menu opens under the bar as one block
#     inside the window;
#   - with fifty, the "delete" sub-menu opens under the bar, inside the window.
# The pictures stay in SHOTS_DIR.
set -uo pipefail
app="$1"
close_window="$2"
text_width="$3"
shots="$4"

source "$(dirname "$0")/../tools/app_script.sh"
source "$tools/openbox.sh"
source "$tools/top_bar.sh"
source "$tools/film_in_progress.sh"

for tool in openbox xprop xdotool convert sox; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

export HOME="$work/home" XDG_VIDEOS_DIR="$work/videos"
unset XDG_CONFIG_HOME ZIVU_SOURCE ZIVU_TILES ZIVU_LAYOUT ZIVU_PALETTE ZIVU_AUDITION ZIVU_OFFLINE ZIVU_FILM \
    ZIVU_FILM_LOOK PULSE_SERVER
presets="$HOME/.config/Quillfen/ZIVU/presets"
films="$XDG_VIDEOS_DIR/ZIVU"
mkdir -p "$HOME" "$shots" "$presets" "$work/bin"
rm -f "$shots"/*.png
printf '{\r\n  "layout": 9,\r\n  "palette": 3,\r\n  "tiles": [1, 4, 100, 102]\r\n}\r\n' >"$presets/my look.json"
track="$work/A Rather Long Name For A Track - Someone.wav"
sox -n -r 48000 -c 2 "$track" synth 60 sine 440 vol 0.3 || fail "no track"
# The saved film is shown in a stand-in file manager.
printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

start_xvfb || fail "no X display"
start_openbox || fail "openbox did not start"

app_env=(ZIVU_AUDITION="$track")
start_app layout
[ "$ew" -eq 1100 ] && [ "$eh" -eq 680 ] || fail "the editor is ${ew}x$eh, not 1100x680"
park

# message_run: the width of the message's text on the screen (in the bar's free middle,
# or in its box under the bar and the file's row), nothing when none shows.
shoot bar
read -r pin_x pin_w <<<"$(bar_word 290 480 2)"
read -r layout_x layout_w <<<"$(bar_word $((ew - 470)) "$ew" 1)"
[ -n "$pin_x" ] && [ -n "$layout_x" ] || fail "no PIN or LAYOUT in the bar (see $shot)"
middle_x=$((pin_x + pin_w / 2 + 4))
middle_w=$((layout_x - layout_w / 2 - 4 - middle_x))
message_run() {
    local runs box bx by bw bh
    runs=$(text_runs "$shot" $((ex + middle_x)) $((ey + 8)) "$middle_w" 18 110)
    if [ -z "$runs" ] && box=$(colour_box "$shot" "$ex" $((ey + 64)) "$ew" 48 '#0b0b0f'); then
        read -r bx by bw bh <<<"$box"
        runs=$(text_runs "$shot" $((ex + bx + 2)) $((ey + 64 + by + 3)) $((bw - 4)) $((bh - 6)) 110)
    fi
    [ "$(echo "$runs" | grep -c .)" -eq 1 ] || return 1
    echo "$runs" | awk '{ print $2 - $1 + 1 }'
}
# shows_whole NAME TEXT: a new screenshot shows TEXT as the message, whole.
shows_whole() {
    local run
    [ "${measured:-}" = "$2" ] || { width=$("$text_width" 10.5 "$2") && measured="$2"; } || return 1
    shoot "$1"
    run=$(message_run) || return 1
    awk -v r="$run" -v w="$width" 'BEGIN { d = r - w; if (d < 0) d = -d; exit !(d <= 4) }'
}
# within_a_minute COMMAND...: runs the command until it succeeds, for up to a minute of
# wall time (however slow each screenshot is; a limit that only ends a hung test).
within_a_minute() {
    local end=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$end" ]; do
        "$@" && return 0
        sleep 0.25
    done
    return 1
}

# ---- A film's messages ----
menu_shown() { shoot "$1" && at_least "$(exact_share "$shot" "$ex" $((ey + bar)) "$ew" $((eh - bar)) '#101016')" 0.03; }
xdotool key f
eventually menu_shown film-menu || fail "F opened no film menu (see $shot)"
xdotool key Down Return # "9:16  vertical"
recording() { film_being_written "$app_pid" "$films" >/dev/null; }
eventually recording || fail "no film is being written in $films: $(ls -a "$films" 2>&1)"
within_a_minute shows_whole filming "filming..." || fail "\"filming...\" does not show whole while the film records (see $shot)"
echo "ok: \"filming...\" shows whole while a film records, with a file loaded at 1100 x 680"

xdotool key f
saved_shows() {
    local film
    film=$(compgen -G "$films/*.mp4" | sed -n 1p)
    [ -n "$film" ] && shows_whole saved "saved $(basename "$film")"
}
within_a_minute saved_shows || fail "the film's \"saved\" message does not show whole (see $shot; films: $(ls "$films" 2>&1))"
echo "ok: \"saved $(basename "$(compgen -G "$films/*.mp4" | sed -n 1p)")\" shows whole"

# ---- The preset menu with a preset of one's own ----
menu_box() { menu_shown preset-menu && box=$(colour_box "$shot" "$ex" "$ey" "$ew" "$eh" '#101016'); }
click_at $((106 + 78)) 17
eventually menu_box || fail "the preset button opened no menu (see $shot)"
read -r mx my mw mh <<<"$box"
[ "$mx" -ge 0 ] && [ "$my" -ge "$bar" ] && [ $((mx + mw)) -le "$ew" ] && [ $((my + mh)) -le "$eh" ] ||
    fail "the preset menu lies at $mx,$my ${mw}x$mh, not under the bar inside the ${ew}x$eh window (see $shot)"
echo "ok: the preset menu with a preset of one's own is one block under the bar inside the window ($mx,$my ${mw}x$mh)"
xdotool key Escape

# ---- The "delete" sub-menu with fifty presets of one's own ----
for j in $(seq -w 2 50); do cp "$presets/my look.json" "$presets/look $j.json"; done
menu_gone() { shoot menu-closed && below "$(exact_share "$shot" "$ex" $((ey + bar)) "$ew" $((eh - bar)) '#101016')" 0.01; }
eventually menu_gone || fail "the preset menu did not close (see $shot)"
click_at $((106 + 78)) 17
eventually menu_box || fail "the preset button opened no menu with fifty presets (see $shot)"
read -r mx my mw mh <<<"$box"
closed_menu="$shot"
# "delete" is the last row of the last column; its arrow is the only lit thing at that
# column's right edge.
arrow=$(convert "$shot" -crop "22x$mh+$((ex + mx + mw - 26))+$((ey + my))" +repage -colorspace gray -threshold 40% \
    -bordercolor black -border 1 -trim -format '%h %Y' info: 2>/dev/null) || fail "no sub-menu arrow (see $shot)"
read -r arrow_h arrow_y <<<"$arrow"
arrow_y=${arrow_y#+}
xdotool mousemove $((ex + mx + mw - 60)) $((ey + my + arrow_y - 1 + arrow_h / 2))
row_y=$((my + arrow_y - 14)) # the "delete" row, which lights up under the pointer
# The sub-menu has the menu's face: the box of the face now holds both menus, and in it
# more than the "delete" row has changed.
submenu_box() {
    local all row
    shoot delete-menu
    box=$(colour_box "$shot" "$ex" "$ey" "$ew" "$eh" '#101016') || return 1
    read -r sx sy sw sh <<<"$box"
    all=$(differing_pixels "$closed_menu" "$shot" $((ex + sx)) $((ey + sy)) "$sw" "$sh")
    row=$(differing_pixels "$closed_menu" "$shot" $((ex + mx)) $((ey + row_y)) "$mw" 28)
    [ $((all - row)) -gt 400 ]
}
eventually submenu_box || fail "hovering \"delete\" opened no sub-menu (see $shot)"
[ "$sx" -ge 0 ] && [ "$sy" -ge "$bar" ] && [ $((sx + sw)) -le "$ew" ] && [ $((sy + sh)) -le "$eh" ] ||
    fail "the menu and its \"delete\" sub-menu lie at $sx,$sy ${sw}x$sh, not under the bar inside the ${ew}x$eh window (see $shot)"
echo "ok: with fifty presets of one's own the \"delete\" sub-menu opens under the bar inside the window (both menus within $sx,$sy ${sw}x$sh)"
xdotool key Escape

quit_app layout
echo "screenshots in $shots"
