# Sourced by the standalone test scripts (after xvfb.sh): finds the application's window
# on the display, starts the application and closes it. Windows are those named exactly
# "ZIVU". start_app and quit_app expect app, close_window, work and fail of the script, and
# take app_env, when the script sets it, as extra environment of the application.

# editor_area: sets area to "X Y W H", the screen area of the editor (the GL window
# inside the top-level window; its line of "xwininfo -children" reads
# "0x... (has no name): ()  WxH+x+y  +absX+absY"). The first top-level window the
# framework makes can be a temporary one, so every one is asked. False when none has one.
editor_area() {
    local window child
    for window in $(xdotool search --name '^ZIVU$' 2>/dev/null); do
        child=$(xwininfo -children -id "$window" 2>/dev/null | grep -E '^ +0x[0-9a-f]+ ' | sed -n 1p)
        if [ -n "$child" ]; then
            area=$(echo "$child" | sed -E 's/.* ([0-9]+)x([0-9]+)[-+][0-9-]+[-+][0-9-]+ +\+?(-?[0-9]+)\+?(-?[0-9]+).*/\3 \4 \1 \2/')
            main_window=$window
            return 0
        fi
    done
    return 1
}

# window_geometry: sets geometry to "X Y W H" of the top-level window that holds the
# editor. (Pinning makes the framework replace the window, so it is looked up anew.)
window_geometry() {
    local info
    editor_area || return 1
    info=$(xwininfo -id "$main_window") || return 1
    geometry="$(echo "$info" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /^ +Width:/ { w = $NF } /^ +Height:/ { h = $NF } END { print x, y, w, h }')"
}

# start_app NAME: starts the application with the variables of app_env and the arguments of
# app_args, if any (its output in WORK/app.out and app.err; its pid in app_pid) and waits
# until its editor is on the screen, then 2 s more for it to settle; sets area, and ex ey ew
# eh to its parts.
start_app() {
    env "${app_env[@]}" "$app" ${app_args[@]+"${app_args[@]}"} >"$work/app.out" 2>"$work/app.err" &
    app_pid=$!
    for _ in $(seq 600); do
        if editor_area; then
            sleep 2
            editor_area
            read -r ex ey ew eh <<<"$area"
            return 0
        fi
        kill -0 "$app_pid" 2>/dev/null || fail "the application ended before its window opened ($1)"
        sleep 0.1
    done
    fail "no window ($1)"
}

# quit_app NAME [SIGNAL]: closes the window as a window manager does, or sends SIGNAL; the
# application must end within a minute (a limit that only ends a hung test) with status 0.
quit_app() {
    kill -0 "$app_pid" 2>/dev/null || fail "the application ended on its own ($1)"
    if [ -n "${2:-}" ]; then
        kill "-$2" "$app_pid"
        for _ in $(seq 600); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    else
        close_until_ended "$close_window" "$app_pid"
    fi
    kill -0 "$app_pid" 2>/dev/null && fail "still running a minute after it was asked to quit ($1)"
    wait "$app_pid"
    local status=$?
    app_pid=
    [ "$status" -eq 0 ] || fail "exit status $status ($1)"
}

# close_until_ended CLOSE_TOOL PID: asks every window named "ZIVU" to close, and asks again
# every 5 s (a window that pinning or unpinning is replacing never hears the request), until
# the process ends. False if it still runs after a minute. (A single request at start-up is
# tested on its own: run_early_close.sh.)
close_until_ended() {
    local close_tool="$1" pid="$2" attempt window
    for attempt in $(seq 0 599); do
        kill -0 "$pid" 2>/dev/null || return 0
        if [ $((attempt % 50)) -eq 0 ]; then
            for window in $(xdotool search --name '^ZIVU$' 2>/dev/null); do
                "$close_tool" "$window" 2>/dev/null
            done
        fi
        sleep 0.1
    done
    ! kill -0 "$pid" 2>/dev/null
}
