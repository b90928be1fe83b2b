#!/usr/bin/env bash
# The real standalone application with a hostile configuration folder, under Xvfb. Its
# settings file and its preferences file are FIFOs that nobody writes to; the presets folder
# holds a FIFO, a link to /dev/zero, a preset nested 100,000 levels deep, one larger than
# any preset and one holding an integer of twenty digits, beside a good one. Checked: the window opens; the left arrow from "control
# room" steps past the bad presets at the end of the list onto the good one, and (after a
# restart) on past the rest onto "mastering", the preset label changing each time; closing
# the window ends the application with status 0 and the state it keeps names the preset
# stepped to; the FIFOs were moved aside ("<name>.unreadable") and the settings file is a
# regular file again. A preferences file nested 100,000 levels deep and a settings file
# whose document type names /dev/zero are read past the same way, and a window kept at a
# place, or pinned with bounds to go back to, that no desktop has (coordinates near 2^31,
# or of eleven digits) opens on the screen and closes cleanly. In the sanitized build no
# overflow may be reported on the way.
#
# The application may use at most 16 GiB of address space here (16 GiB of memory in a
# sanitized build, whose shadow memory needs far more address space), so that a reader that
# takes /dev/zero for a file fails at once instead of filling the machine's memory. Whether
# the build is sanitized comes from the build itself (1 or 0, the fourth argument): reading
# it off the binary with `ldd | grep -q` under pipefail raced on a busy machine.
set -uo pipefail
app="$1"
close_window="$2"
state_tool="$3"
sanitized="${4:-}"

source "$(dirname "$0")/../tools/app_script.sh"
shots="$work/shots"
source "$tools/top_bar.sh"

for tool in xdotool import convert python3; do
    command -v "$tool" >/dev/null || fail "$tool is missing"
done

export HOME="$work/home" ZIVU_UPDATE_BASE=off
unset XDG_CONFIG_HOME ZIVU_SOURCE ZIVU_TILES ZIVU_LAYOUT ZIVU_PALETTE ZIVU_AUDITION ZIVU_OFFLINE ZIVU_FILM \
    ZIVU_FILM_LOOK PULSE_SERVER
config="$HOME/.config"
zivu="$config/Quillfen/ZIVU"
presets="$zivu/presets"
settings="$config/ZIVU.settings"
mkdir -p "$presets" "$shots"

mkfifo "$settings" "$zivu/prefs.xml" "$presets/a fifo.json" || fail "no FIFO"
ln -s /dev/zero "$presets/b zero.json" || fail "no link"
python3 -c 'n = 100000; print("{\"layout\":3,\"tiles\":" + "[" * n + "]" * n + "}")' >"$presets/c deep.json"
python3 -c 'print("{\"layout\": 3" + " " * (1 << 20) + "}")' >"$presets/d big.json"
printf '{"layout": 0, "tiles": [12345678901234567890], "palette": 3}' >"$presets/d2 number.json"
printf '{"layout": 0, "tiles": [22], "palette": 8}' >"$presets/e good.json"

case "$sanitized" in 0|1) ;; *) fail "the fourth argument says whether the build is sanitized (1 or 0), not \"$sanitized\"" ;; esac
if [ "$sanitized" = 1 ]; then
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}rss_limit_mb=16384"
else
    ulimit -v $((16 * 1024 * 1024))
fi
start_xvfb || fail "no X display"
"$close_window" --atoms

# label_runs SHOT: the column runs of the preset label's words; different names, different runs.
label_runs() { text_runs "$1" $((ex + 106)) $((ey + 8)) 156 18 60 | tr '\n' ' '; }
label_moved_from() { shoot "$2" && [ "$(label_runs "$shot")" != "$1" ]; }
kept_preset() { "$state_tool" print "$settings" | sed -n 's/^preset=//p'; }

# step_left NAME: presses the left arrow and waits until the preset label changes.
step_left() {
    park
    shoot "$1-before"
    local runs
    runs=$(label_runs "$shot")
    [ -n "$runs" ] || fail "no preset label in the bar (see $shot)"
    xdotool key Left
    eventually label_moved_from "$runs" "$1" || fail "the left arrow did not change the preset ($1, see $shot)"
    kill -0 "$app_pid" 2>/dev/null || fail "the application ended ($1)"
}

start_app fifos
echo "ok: the window opens with FIFOs for its settings and preferences files"
step_left good
quit_app fifos
[ "$(kept_preset)" = "e good" ] || fail "the kept state names \"$(kept_preset)\", not \"e good\""
[ -p "$settings.unreadable" ] && [ -p "$zivu/prefs.xml.unreadable" ] || fail "the FIFOs were not moved aside"
[ -f "$settings" ] && [ ! -p "$settings" ] || fail "the settings file is not a regular file after quitting"
echo "ok: the left arrow steps past a FIFO, /dev/zero, a deep, a huge and a preset of too large a number onto the good one"

# From "e good" on past the four bad presets to the last built-in one, with a preferences
# file nested 100,000 levels deep.
python3 -c 'n = 100000; print("<PROPERTIES><VALUE name=\"a\">" + "<a>" * n + "</a>" * n + "</VALUE></PROPERTIES>")' \
    >"$zivu/prefs.xml"
start_app deep
step_left deep
quit_app deep
[ "$(kept_preset)" = mastering ] || fail "the kept state names \"$(kept_preset)\", not \"mastering\""
[ -f "$zivu/prefs.xml.unreadable" ] || fail "the deep preferences file was not moved aside"
echo "ok: the next left arrow steps on past them to \"mastering\", with a deep preferences file"

# A settings file whose document type names /dev/zero starts afresh, from "control room".
printf '<!DOCTYPE PROPERTIES SYSTEM "/dev/zero">\n<PROPERTIES><VALUE name="x" val="&e;"/></PROPERTIES>\n' >"$settings"
start_app doctype
step_left doctype
quit_app doctype
[ "$(kept_preset)" = "e good" ] || fail "the kept state names \"$(kept_preset)\", not \"e good\""
[ -f "$settings.unreadable" ] || fail "the settings file was not moved aside"
echo "ok: a settings file whose document type names /dev/zero is moved aside"

# A window kept at a place that no desktop has, and one pinned with bounds to go back to
# that no desktop has (with a time of the last update check before 64 bits reach): it opens
# on the screen and closes cleanly.
on_screen() {
    window_geometry && read -r wx wy ww wh <<<"$geometry" &&
        [ "$wx" -ge 0 ] && [ "$wy" -ge 0 ] && [ $((wx + ww)) -le 1920 ] && [ $((wy + wh)) -le 1080 ]
}
for case in "-2147483000 99999999999" "2147483000 2147483000 1000 1000" "99999999999 99999999999 99999999999 99999999999"; do
    rm -f "$settings" "$zivu/prefs.xml"
    if [ "$(wc -w <<<"$case")" -eq 2 ]; then
        read -r x y <<<"$case"
        printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="windowX" val="%s"/>\n  <VALUE name="windowY" val="%s"/>\n</PROPERTIES>\n' \
            "$x" "$y" >"$settings"
    else
        printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="pinned" val="1"/>\n  <VALUE name="unpinnedBounds" val="%s"/>\n  <VALUE name="lastUpdateCheck" val="-9223372036854775808"/>\n</PROPERTIES>\n' \
            "$case" >"$zivu/prefs.xml"
    fi
    # The update check reads its time, and asks a port of this machine where nobody answers.
    app_env=(ZIVU_UPDATE_BASE=http://127.0.0.1:9)
    start_app "place $case"
    eventually on_screen || fail "the window is not on the screen ($case): $geometry"
    quit_app "place $case"
    app_env=()
done
echo "ok: a window kept at coordinates near 2^31 or of eleven digits opens on the screen and closes cleanly"
