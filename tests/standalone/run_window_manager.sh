#!/usr/bin/env bash
# The real standalone application on a desktop with a window manager (openbox), driven by
# the keyboard alone, as a person who never clicks into the window:
#   - the window's _NET_WM_NAME is "ZIVU" in UTF-8;
#   - H hides the top bar right after the start, with the pointer outside the window;
#   - after the file dialog closes (cancelled), H works again without a click;
#   - after the window is minimised and restored, H works again;
#   - a FIFO chosen in the file dialog is refused at once ("could not open"): the window
#     stays responsive (H) and closes through the window manager, ending the program.
set -uo pipefail
app="$1"
close_window="$2"

source "$(dirname "$0")/../tools/app_script.sh"
source "$tools/openbox.sh"
shots="$work"
source "$tools/top_bar.sh"

for tool in openbox xprop xdotool convert; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

export HOME="$work/home"
unset XDG_CONFIG_HOME ZIVU_SOURCE ZIVU_TILES ZIVU_LAYOUT ZIVU_PALETTE ZIVU_AUDITION ZIVU_OFFLINE PULSE_SERVER
mkdir -p "$HOME/Music"
fifo="$HOME/Music/pipe.wav"
mkfifo "$fifo" || fail "no FIFO"

start_xvfb || fail "no X display"
start_openbox || fail "openbox did not start"

"$app" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
window_or_end() { editor_area || ! kill -0 "$app_pid" 2>/dev/null; }
eventually window_or_end
kill -0 "$app_pid" 2>/dev/null || fail "the application ended before its window opened"
# The window is looked up anew once it has settled (pinning, for one, replaces it).
sleep 2
eventually editor_area || fail "no window"
# The pointer stays away from the window: only the window manager gives it the focus.
xdotool mousemove 5 5

# h_toggles WHEN: H hides the bar and ESC brings it back, by the keyboard alone.
h_toggles() {
    bar_becomes "$1-shown" shown || fail "no top bar $1 (see $shot)"
    xdotool key h
    bar_becomes "$1-hidden" hidden || fail "H did not hide the top bar $1 without a click"
    xdotool key Escape
    bar_becomes "$1-back" shown || fail "ESC did not bring the top bar back $1"
    echo "ok: H works $1 without a click"
}
open_dialog() {
    xdotool key o
    for _ in $(seq 600); do dialog=$(xdotool search --name '^Open an audio file$' | sed -n 1p); [ -n "$dialog" ] && return 0; sleep 0.1; done
    fail "O opened no file dialog ($1)"
}
dialog_gone() { ! xdotool search --name '^Open an audio file$' >/dev/null; }

name=$(xprop -id "$main_window" _NET_WM_NAME)
[ "$name" = '_NET_WM_NAME(UTF8_STRING) = "ZIVU"' ] || fail "the window's _NET_WM_NAME reads: $name"
echo "ok: $name"

h_toggles "after the start"

open_dialog cancel
sleep 0.5
xdotool key Escape
eventually dialog_gone || fail "ESC did not close the file dialog"
sleep 0.5
h_toggles "after the file dialog closed"

xdotool windowminimize --sync "$main_window"
sleep 0.5
xdotool windowactivate --sync "$main_window" 2>/dev/null || xdotool windowmap "$main_window"
sleep 0.5
h_toggles "after minimise and restore"

open_dialog fifo
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$dialog")"
# The dialog's file name box lies 62 pixels above its bottom edge.
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 62)) click 1
sleep 0.3
xdotool key ctrl+a type --delay 10 "$fifo"
xdotool key Return
sleep 0.5
xdotool search --name '^Open an audio file$' >/dev/null && xdotool key Return
eventually dialog_gone || fail "the file dialog did not close on the FIFO"
xdotool mousemove 5 5
h_toggles "after a FIFO was chosen"

kill -0 "$app_pid" 2>/dev/null || fail "the application ended on its own"
"$close_window" "$main_window"
for _ in $(seq 600); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the window did not close within a minute"
wait "$app_pid"
status=$?
app_pid=
[ "$status" -eq 0 ] || fail "exit status $status after closing the window"
echo "ok: the window closed and the program ended after the FIFO was chosen"
echo "the window works on a desktop with a window manager"
