#!/usr/bin/env bash
# Screenshots of the real standalone application under Xvfb, its audio device running on a
# private PulseAudio daemon and a test signal (pink noise and a 220 Hz tone) played from a
# file through ZIVU_AUDITION, in the first palette:
#   1. four tiles (flare, wings, level, loudness on "2 x 2"): every tile drawn, the
#      separators where the grid puts them below the bar and the timeline, the bar 34 rows
#      high, the level meter's two columns lit;
#   2. the same grid without a signal and with the shower in a tile, which has no drop to
#      draw without sound: that tile stays background, the level columns stay dark, and the
#      four-tile check says so (it can fail);
#   3. every built content alone on the "single" grid: drawn, and each one told apart
#      from the others: two exposures of four pictures each (a quarter second apart) of
#      one content lie much closer together than to any other content's.
# Each run has a fresh home folder and its own display (a few run at once, so that the
# whole takes well under a minute) and ends through its window's close button. The
# pictures of the editor (the first of each content's) are kept in OUT_DIR.
#
# The tiles start below the editor's bar (34 rows) and, while a file is loaded, below the
# timeline (30 more rows); both are opaque, so the canvas's own line under the bar is hidden.
set -uo pipefail
app="$1"
close_window="$2"
check="$3"
out="$4"

work=$(mktemp -d)
cleanup() {
    # The captures end their own applications and displays; this is for an interrupted run.
    for pid in $(cat "$work"/*.pids 2>/dev/null); do kill -9 "$pid" 2>/dev/null; done
    stop_pulse
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

tools="$(dirname "$0")/../tools"
source "$tools/xvfb.sh"
source "$tools/pulse.sh"
source "$tools/zivu_window.sh"

bar_top=34
file_top=$((bar_top + 30))
settle=3 # seconds from the window to the first picture: the device starts and the meters rise
contents=(1 8 9 16 18 19 100 101 102)

mkdir -p "$out"
rm -f "$out"/*.png
signal="$work/signal.wav"
sox -R -q -n -r 48000 -c 2 -b 16 "$signal" synth 10 pinknoise synth 10 sine mix 220 vol 0.4 || fail "no test signal"
start_pulse "$work/pulse" || fail "no sound server"

# capture NAME SHOTS INTERVAL VAR=VALUE...: on a display of its own, starts the application
# with that environment, the first palette and a fresh home; settle seconds after its
# window opened (and, with until_drawn=yes, once its tiles show drawing) takes SHOTS
# pictures of the editor INTERVAL seconds apart (WORK/NAME-K.ppm)
# and writes their size "0 0 W H" to WORK/NAME.area; then closes the window and expects a
# clean exit. On failure WORK/NAME.failed says why.
capture() {
    local name="$1" shots="$2" interval="$3"
    shift 3
    (
        job_fail() {
            echo "$*" >"$work/$name.failed"
            tail -5 "$work/$name.err" >>"$work/$name.failed" 2>/dev/null
            exit 1
        }
        start_xvfb >/dev/null || job_fail "no X display"
        trap '[ -n "${app_pid:-}" ] && kill -9 "$app_pid" 2>/dev/null; stop_xvfb' EXIT
        echo "$xvfb_pid" >"$work/$name.pids"
        "$close_window" --atoms
        xdotool mousemove 0 0 # the tile overlay labels the tile under the pointer

        mkdir -p "$work/home-$name"
        env HOME="$work/home-$name" ZIVU_PALETTE=0 "$@" "$app" >/dev/null 2>"$work/$name.err" &
        app_pid=$!
        echo "$app_pid" >>"$work/$name.pids"
        local area=""
        for _ in $(seq 600); do
            editor_area && break
            kill -0 "$app_pid" 2>/dev/null || job_fail "the application ended before its window opened"
            sleep 0.1
        done
        [ -n "$area" ] || job_fail "no window with a GL window inside"

        sleep "$settle"
        local x y w h
        if [ "${until_drawn:-no}" = yes ]; then
            # On a busy machine the content may not have drawn yet: its pictures are taken
            # once the editor shows the tile drawn (or after a minute, for the check to fail).
            for _ in $(seq 120); do
                editor_area || job_fail "the window went away"
                read -r x y w h <<<"$area"
                import -window root -crop "${w}x${h}+${x}+${y}" +repage -depth 8 "$work/$name-probe.ppm" \
                    || job_fail "no screenshot"
                "$check" tiles "$work/$name-probe.ppm" 0 0 "$w" "$h" 0 "$file_top" >/dev/null 2>&1 && break
                sleep 0.5
            done
        fi
        for k in $(seq "$shots"); do
            [ "$k" -gt 1 ] && sleep "$interval"
            editor_area || job_fail "the window went away"
            read -r x y w h <<<"$area"
            import -window root -crop "${w}x${h}+${x}+${y}" +repage -depth 8 "$work/$name-$k.ppm" \
                || job_fail "no screenshot"
        done
        echo "0 0 $w $h" >"$work/$name.area"

        kill -0 "$app_pid" 2>/dev/null || job_fail "the application ended on its own"
        close_until_ended "$close_window" "$app_pid" || job_fail "still running a minute after its window was closed"
        wait "$app_pid"
        local status=$?
        app_pid=
        [ "$status" -eq 0 ] || job_fail "exit status $status"
    ) >"$work/$name.log" 2>&1
}

# keep NAME-K: the picture as OUT/NAME.png for a developer.
keep() {
    convert "$work/$1.ppm" "$out/${1%-[0-9]*}.png"
}

# Four at a time: each application renders continuously and takes a core or more.
exposure_shots=8
capture four-tiles 3 1 ZIVU_TILES=1,8,100,102 ZIVU_AUDITION="$signal" &
capture silent 1 0 ZIVU_TILES=1,11,100,102 &
for batch in "${contents[*]:0:2}" "${contents[*]:2:4}" "${contents[*]:6:3}"; do
    for id in $batch; do
        until_drawn=yes capture "content-$id" "$exposure_shots" 0.25 ZIVU_TILES="$id" ZIVU_LAYOUT=0 \
            ZIVU_AUDITION="$signal" &
    done
    wait
done
for f in "$work"/*.failed; do
    [ -e "$f" ] && fail "$(basename "$f" .failed): $(cat "$f")"
done

# 1. Four tiles with the signal: one of the three pictures shows everything (the device
#    starts a moment after the window, so the meters may still be rising in the first).
read -r -a area <"$work/four-tiles.area"
passed=no
for k in 1 2 3; do
    if "$check" tiles "$work/four-tiles-$k.ppm" "${area[@]}" 9 "$file_top" 2 >"$work/check.txt"; then
        passed=yes
        break
    fi
done
keep "four-tiles-$k"
cat "$work/check.txt"
[ "$passed" = yes ] || fail "four tiles with a signal (see $out/four-tiles.png)"
echo "ok: four tiles drawn, separators and bar in place, level columns lit"

# 2. No signal, tile 1 the shower with nothing to draw. (Without a file the editor shows its drop hint
#    across the lower tiles.)
read -r -a area <"$work/silent.area"
keep silent-1
"$check" blank "$work/silent-1.ppm" "${area[@]}" 9 "$bar_top" 1 || fail "empty tile or lit level columns (see $out/silent.png)"
"$check" tiles "$work/silent-1.ppm" "${area[@]}" 9 "$bar_top" 2 >/dev/null && fail "the four-tile check passed an empty tile"
echo "ok: an empty tile stays background and the level columns stay dark without a signal"

# 3. Each content alone.
pictures=()
for id in "${contents[@]}"; do
    read -r -a area <"$work/content-$id.area"
    [ "${area[*]}" = "$(cat "$work/content-${contents[0]}.area")" ] || fail "the editors' sizes differ"
    keep "content-$id-1"
    "$check" tiles "$work/content-$id-1.ppm" "${area[@]}" 0 "$file_top" | sed "s/^/content $id: /"
    [ "${PIPESTATUS[0]}" -eq 0 ] || fail "content $id alone (see $out/content-$id.png)"
    for k in $(seq "$exposure_shots"); do pictures+=("$work/content-$id-$k.ppm"); done
done
"$check" distinct "${area[@]}" "$file_top" "$exposure_shots" "${pictures[@]}" || fail "two contents look alike (see $out)"
echo "ok: every content draws alone and is told apart from the others"
echo "screenshots in $out"
