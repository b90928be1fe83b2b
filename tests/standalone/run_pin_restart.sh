#!/usr/bin/env bash
# UNPIN after a restart gives back the size and place the window had before it was pinned,
# in the real standalone application on a desktop with a window manager (openbox), driven
# through xdotool and checked in the window's geometry and the preferences.
#
# Run 1: the window, moved and resized by the user, is pinned: 560 x 320, top right.
# Run 2: it comes up pinned; UNPIN gives back the size and place of run 1 before the pin.
set -uo pipefail
app="$1"
close_window="$2"
shots="$3"

source "$(dirname "$0")/../tools/app_script.sh"
source "$tools/openbox.sh"
source "$tools/top_bar.sh"

for tool in openbox xprop xdotool xwininfo; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

export HOME="$work/home"
unset XDG_CONFIG_HOME ZIVU_SOURCE ZIVU_TILES ZIVU_LAYOUT ZIVU_PALETTE ZIVU_AUDITION ZIVU_OFFLINE ZIVU_FILM \
    ZIVU_FILM_LOOK PULSE_SERVER
mkdir -p "$HOME" "$shots"
rm -f "$shots"/*.png
prefs="$HOME/.config/Quillfen/ZIVU/prefs.xml"
pref() { sed -n -E "s/.*<VALUE name=\"$1\" val=\"([^\"]*)\".*/\1/p" "$prefs" 2>/dev/null; }
# pin_kept 1|0: the preferences on disk hold the pin so (written once the window has moved).
pin_kept() { [ "$(pref pinned)" = "$1" ]; }

start_xvfb || fail "no X display"
start_openbox || fail "openbox did not start"
screen_w=$(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1] }')

# editor_is W H: the editor's area has that size.
editor_is() { editor_area && read -r ex ey ew eh <<<"$area" && [ "$ew" -eq "$1" ] && [ "$eh" -eq "$2" ]; }
# window_at X Y W H: the window (the program's own, inside the manager's frame) has them.
window_at() { window_geometry && [ "$geometry" = "$1 $2 $3 $4" ]; }
# pinned: the 560 x 320 editor, its window within 40 pixels of the screen's top right.
pinned() {
    editor_is 560 320 && window_geometry && read -r wx wy ww wh <<<"$geometry" &&
        [ $((screen_w - wx - ww)) -ge 0 ] && [ $((screen_w - wx - ww)) -le 40 ] && [ "$wy" -ge 0 ] && [ "$wy" -le 40 ]
}

# ---- Run 1 ----
app_env=()
start_app first
editor_is 1100 680 || fail "a new window's editor is ${ew}x$eh, not 1100 x 680"
# The user's own size and place: the window manager moves and sizes the window.
xdotool windowsize "$main_window" 940 600
xdotool windowmove "$main_window" 150 120
# moved: the window has the size given, away from the centre where it opened, and the
# editor has followed it.
moved() {
    window_geometry && read -r wx wy ww wh <<<"$geometry" && [ "$ww" -eq 940 ] && [ "$wh" -eq 600 ] &&
        [ "$wx" -lt 300 ] && [ "$wy" -lt 300 ] &&
        editor_area && read -r ex ey ew eh <<<"$area" && [ "$ew" -gt 900 ] && [ "$ew" -le 940 ]
}
eventually moved || fail "the window did not take the size and place given: $geometry"
before="$geometry" before_ew="$ew" before_eh="$eh"
echo "ok: the window is at $before, its editor ${before_ew}x$before_eh"

# INPUT and PIN sit at the left of the bar, once the bar is drawn at the new size.
pin_shown() { shoot before-pin && read -r pin_x _ <<<"$(bar_word 290 480 2)" && [ -n "$pin_x" ]; }
eventually pin_shown || fail "no PIN in the bar (see $shot)"
click_at "$pin_x" 17
eventually pinned || fail "PIN did not pin the window at the top right: editor ${ew}x$eh, window $geometry"
eventually pin_kept 1 || fail "PIN did not write the pin: $(cat "$prefs" 2>&1)"
shoot pinned
echo "ok: PIN gives a 560 x 320 editor at the top right ($geometry)"
quit_app first

# ---- Run 2 ----
start_app second
eventually pinned || fail "the window did not come up pinned: editor ${ew}x$eh, window $geometry"
# The window can be pinned before its bar is first drawn (a busy machine): wait for the word.
unpin_shown() { shoot pinned-again && read -r unpin_x _ <<<"$(bar_word 80 300 2)" && [ -n "$unpin_x" ]; }
eventually unpin_shown || fail "no UNPIN in the bar (see $shot)"
click_at "$unpin_x" 17
eventually editor_is "$before_ew" "$before_eh" ||
    fail "UNPIN after the restart gave an editor of ${ew}x$eh, not ${before_ew}x$before_eh as before the pin"
eventually window_at $before ||
    fail "UNPIN after the restart put the window at $geometry, not at $before as before the pin"
eventually pin_kept 0 || fail "UNPIN did not write the pin off"
shoot unpinned
echo "ok: UNPIN after the restart gives back the size and place before the pin ($geometry)"
quit_app second
echo "screenshots in $shots"
