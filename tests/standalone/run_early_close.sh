#!/usr/bin/env bash
# A close request in the first seconds of the real standalone application, under Xvfb: the
# window manager's close (WM_DELETE_WINDOW), sent once to the window named "ZIVU", ends the
# application with status 0, whenever in its start-up it comes. Each start gets one request
# at one moment, from the moment its window first appears to three seconds after, in a
# window that opens as it is and in one that opens pinned. No second request is sent: a
# request lost on a window that the framework then replaced would leave it running.
#
# The moments are what is tested, so each is waited out as given; whether the application
# ends is waited for (a minute at most, a limit that only ends a hung test).
set -uo pipefail
app="$1"
close_window="$2"

source "$(dirname "$0")/../tools/app_script.sh"

export HOME="$work/home"
unset XDG_CONFIG_HOME ZIVU_SOURCE ZIVU_TILES ZIVU_LAYOUT ZIVU_PALETTE ZIVU_AUDITION ZIVU_OFFLINE ZIVU_FILM \
    ZIVU_FILM_LOOK PULSE_SERVER
prefs="$HOME/.config/Quillfen/ZIVU/prefs.xml"
mkdir -p "$(dirname "$prefs")"

start_xvfb || fail "no X display"
"$close_window" --atoms

window_or_end() { xdotool search --name '^ZIVU$' >/dev/null 2>&1 || ! kill -0 "$app_pid" 2>/dev/null; }
ended() { ! kill -0 "$app_pid" 2>/dev/null; }

for opening in plain pinned; do
    for moment in 0 0.05 0.1 0.2 0.3 0.4 0.5 0.7 1 1.5 2 3; do
        what="$opening window, $moment s after it appeared"
        if [ "$opening" = pinned ]; then
            printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="pinned" val="1"/>\n</PROPERTIES>\n' >"$prefs"
        else
            rm -f "$prefs"
        fi
        "$app" >"$work/app.out" 2>"$work/app.err" &
        app_pid=$!
        for _ in $(seq 3000); do window_or_end && break; sleep 0.02; done
        kill -0 "$app_pid" 2>/dev/null || fail "the application ended before its window appeared ($what)"
        window_or_end || fail "no window ($what)"
        sleep "$moment"
        kill -0 "$app_pid" 2>/dev/null || fail "the application ended on its own ($what)"
        for window in $(xdotool search --name '^ZIVU$' 2>/dev/null); do
            "$close_window" "$window" 2>/dev/null
        done
        for _ in $(seq 600); do ended && break; sleep 0.1; done
        ended || fail "the close request was lost: still running a minute later ($what)"
        wait "$app_pid"
        status=$?
        app_pid=
        [ "$status" -eq 0 ] || fail "exit status $status ($what)"
    done
    echo "ok: one close request ends the application at every moment of its start-up ($opening window)"
done
