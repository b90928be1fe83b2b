#!/usr/bin/env bash
# The application where the install test put it (PREFIX, installed with --prefix), started
# as a desktop starts it from its menu entry: the entry's Exec line with an audio file for
# %f, as "Open with" does. Under Xvfb its window opens with the window class the entry names
# (StartupWMClass, so a task bar puts the window under the entry's icon), the file plays (its
# timeline shows under the bar), and closing the window ends it cleanly.
# Usage: run_installed_app.sh PREFIX CLOSE_WINDOW_TOOL OUT_DIR
set -uo pipefail
prefix="$1"
close_window="$2"
out="$3"

source "$(dirname "$0")/../tools/app_script.sh"
shots="$out"
source "$tools/top_bar.sh"

export HOME="$work/home"
unset XDG_CONFIG_HOME ZIVU_SOURCE ZIVU_TILES ZIVU_LAYOUT ZIVU_PALETTE ZIVU_AUDITION ZIVU_OFFLINE ZIVU_FILM PULSE_SERVER
mkdir -p "$HOME/Music" "$out"
rm -f "$out"/*.png
tone="$HOME/Music/a tone é.wav"
sox -R -q -n -r 48000 -c 2 -b 16 "$tone" synth 30 sine 440 vol 0.5 || fail "no test file"

entry="$prefix/share/applications/com.quillfen.ZIVU.desktop"
[ -f "$entry" ] || fail "no menu entry at $entry"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
# The desktop's expansion: %f becomes the file's path as one argument, spaces and all.
command=()
for word in $exec_line; do
    if [ "$word" = %f ]; then command+=("$tone"); else command+=("$word"); fi
done
[ "${command[0]}" = "$prefix/bin/zivu" ] || fail "the menu entry starts ${command[0]}, not $prefix/bin/zivu"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")

start_xvfb || fail "no X display"
"$close_window" --atoms

"${command[@]}" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
eventually editor_area || fail "no window"
kill -0 "$app_pid" 2>/dev/null || fail "the application ended on its own"
# The framework may replace its first window soon after the start: the class is read from
# the window that holds the editor once there is one that answers.
window_class() { editor_area && xprop -id "$main_window" WM_CLASS 2>/dev/null | grep 'WM_CLASS(STRING)'; }
eventually window_class >/dev/null || fail "no window with a class"
grep -qF "= \"$wm_class\", \"$wm_class\"" <<<"$(window_class)" ||
    fail "window class $(window_class), not the entry's \"$wm_class\""
echo "ok: $prefix/bin/zivu opens its window, of the class \"$wm_class\" that its menu entry names"

timeline_shown() { shoot playing && at_least "$(colour_share "$shot" "$ex" $((ey + bar)) "$ew" 30 '#0d0d12')" 0.15; }
eventually timeline_shown || fail "the file named on the command line was not loaded: no timeline (see $shot)"
echo "ok: the file that the menu entry's %f names plays (its timeline under the bar)"

quit_app "installed"
echo "ok: closing the window ends it with status 0"
