# Sourced by the standalone test scripts (after image_probe.sh and zivu_window.sh): the
# editor's top bar in screenshots of the whole screen.
# Expects: shots (the folder the screenshots go to), fail (a function that ends the test).

bar=34

# shoot NAME: the screen into SHOTS/NAME.png (shot); sets ex ey ew eh to the editor's area.
# The window is given a few seconds to be found: pinning replaces it.
shoot() {
    local found=0
    for _ in $(seq 40); do
        editor_area && { found=1; break; }
        sleep 0.25
    done
    [ "$found" -eq 1 ] || fail "the window went away ($1)"
    read -r ex ey ew eh <<<"$area"
    import -window root "$shots/$1.png" || fail "no screenshot ($1)"
    shot="$shots/$1.png"
}

# bar_colour_share: the share of the editor's top 34 rows in the bar's own colour.
bar_colour_share() { colour_share "$shot" "$ex" "$ey" "$ew" "$bar" '#0b0b0f'; }

# eventually COMMAND...: runs the command every 0.25 s until it succeeds, for up to a
# minute (a limit that only ends a hung test).
eventually() {
    for _ in $(seq 240); do
        "$@" && return 0
        sleep 0.25
    done
    return 1
}

# bar_becomes NAME shown|hidden: waits (up to a minute, on new screenshots) until the top 34
# rows are (shown) or are not (hidden) in the bar's colour; false when they never are.
bar_becomes() {
    for _ in $(seq 240); do
        shoot "$1"
        if [ "$2" = shown ]; then at_least "$(bar_colour_share)" 0.6 && return 0
        else below "$(bar_colour_share)" 0.1 && return 0; fi
        sleep 0.25
    done
    return 1
}

# bar_word X0 X1 N: the centre x (editor pixels) and the width of the Nth word (from 1)
# of the bar's text between X0 and X1 in the last screenshot.
bar_word() {
    local run
    run=$(text_runs "$shot" $((ex + $1)) $((ey + 8)) $(($2 - $1)) 18 110 | sed -n "$3p")
    [ -n "$run" ] || return 1
    read -r first last <<<"$run"
    echo $(($1 + (first + last) / 2)) $((last - first + 1))
}

# click_at X Y [BUTTON]: a click at the editor's point.
click_at() { xdotool mousemove $((ex + $1)) $((ey + $2)) click "${3:-1}"; }

# park: the pointer rests over the lowest tiles, away from the bar: without a window
# manager the keyboard focus follows the pointer.
park() {
    editor_area
    read -r ex ey ew eh <<<"$area"
    xdotool mousemove $((ex + ew - 120)) $((ey + eh - 60))
}
