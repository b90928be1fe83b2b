#!/usr/bin/env bash
# The click that closes a panel does nothing else, in the real standalone application on a
# desktop with a window manager (openbox), driven through xdotool and checked in
# screenshots. One visual fills the window, so a click on it that got through would open
# the tile menu; pop-up menus are painted flat in #101016, the panels in #111118.
#
#  1. SETTINGS, closed by a click on the tile: no tile menu, the top bar still answers H.
#  2. The about panel ("?"), closed the same way: no tile menu.
#  3. SETTINGS, closed by a click on FILM: no film menu.
#  4. A click on the tile with no panel open still opens its menu (the check above can fail).
set -uo pipefail
app="$1"
close_window="$2"
shots="$3"

source "$(dirname "$0")/../tools/app_script.sh"
source "$tools/openbox.sh"
source "$tools/top_bar.sh"

for tool in openbox xprop xdotool convert; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

export HOME="$work/home"
unset XDG_CONFIG_HOME ZIVU_SOURCE ZIVU_TILES ZIVU_LAYOUT ZIVU_PALETTE ZIVU_AUDITION ZIVU_OFFLINE ZIVU_FILM \
    ZIVU_FILM_LOOK PULSE_SERVER
mkdir -p "$HOME" "$shots"
rm -f "$shots"/*.png

start_xvfb || fail "no X display"
start_openbox || fail "openbox did not start"

# "shower" alone: it draws nothing in silence, so nothing on the tile takes a menu's colour.
app_env=(ZIVU_TILES=11 ZIVU_LAYOUT=0)
start_app panels
park
shoot start
# The right-hand buttons, from the left: LAYOUT PALETTE AUTO FILM HIDE SETTINGS ?
right0=$((ew - 470))
for n in 1 2 3 4 5 6 7; do
    read -r x _ <<<"$(bar_word "$right0" "$ew" "$n")"
    [ -n "$x" ] || fail "the bar shows fewer than seven buttons at the right (see $shot)"
    buttons+=("$x")
done
film_x=${buttons[3]} settings_x=${buttons[5]} help_x=${buttons[6]}
# Far from the panels, which open under the right end of the bar.
tile_x=$((ew / 4)) tile_y=$((eh / 2))

menu_face() { exact_share "$shot" "$ex" $((ey + bar)) "$ew" $((eh - bar)) '#101016'; }
menu_shown() { shoot "$1" && at_least "$(menu_face)" 0.03; }
panel_shown() { shoot "$1" && colour_box "$shot" "$ex" "$ey" "$ew" "$eh" '#111118' >/dev/null; }
panel_gone() { shoot "$1" && ! colour_box "$shot" "$ex" "$ey" "$ew" "$eh" '#111118' >/dev/null; }

# no_menu_follows NAME: for two seconds after a panel closed (a tile menu waits a
# double-click time before it opens), no menu shows; then H still hides the top bar,
# which it would not while a menu held the keys, and ESC brings it back.
no_menu_follows() {
    local end=$((SECONDS + 2))
    while [ "$SECONDS" -le "$end" ]; do
        shoot "$1-after"
        below "$(menu_face)" 0.005 || fail "a menu opened after the panel closed ($1, see $shot)"
    done
    xdotool key h
    bar_becomes "$1-hidden" hidden || fail "H did not hide the top bar after the panel closed ($1, see $shot)"
    below "$(menu_face)" 0.005 || fail "a menu opened after the panel closed ($1, see $shot)"
    xdotool key Escape
    bar_becomes "$1-shown" shown || fail "ESC did not bring the top bar back ($1)"
}

# close_by_click NAME BUTTON_X X Y: opens the panel of the bar button, then clicks once at
# the editor's point X Y, which must close it.
close_by_click() {
    click_at "$2" 17
    eventually panel_shown "$1-open" || fail "no panel opened ($1, see $shot)"
    # A click within the box's first 0.2 s is swallowed without closing it: let it age.
    sleep 0.3
    click_at "$3" "$4"
    eventually panel_gone "$1-closed" || fail "the click did not close the panel ($1, see $shot)"
}

close_by_click settings-tile "$settings_x" "$tile_x" "$tile_y"
no_menu_follows settings-tile
echo "ok: a click on the tile closes SETTINGS and opens no menu"

close_by_click about-tile "$help_x" "$tile_x" "$tile_y"
no_menu_follows about-tile
echo "ok: a click on the tile closes the about panel and opens no menu"

close_by_click settings-film "$settings_x" "$film_x" 17
no_menu_follows settings-film
echo "ok: a click on FILM closes SETTINGS and opens no film menu"

park
click_at "$tile_x" "$tile_y"
eventually menu_shown tile-menu || fail "a click on the tile opened no menu (see $shot)"
xdotool key Escape
eventually eval '! menu_shown tile-menu-closed' || fail "ESC did not close the tile menu (see $shot)"
echo "ok: with no panel open, a click on the tile opens its menu"

quit_app panels
echo "screenshots in $shots"
