# Sourced by the standalone test scripts (after xvfb.sh): finds the application's window
# on the display. Windows are those named exactly "ZIVU".

# editor_area: sets area to "X Y W H", the screen area of the editor (the GL window
# inside the top-level window; its line of "xwininfo -children" reads
# "0x... (has no name): ()  WxH+x+y  +absX+absY"). The first top-level window the
# framework makes can be a temporary one, so every one is asked. False when none has one.
editor_area() {
    local window child
    for window in $(xdotool search --name '^ZIVU$' 2>/dev/null); do
        child=$(xwininfo -children -id "$window" 2>/dev/null | grep -E '^ +0x[0-9a-f]+ ' | head -1)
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
