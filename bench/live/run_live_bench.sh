#!/usr/bin/env bash
# The live film's pace: the real standalone binary on a private Xvfb display (Mesa's
# software renderer where there is no graphics card) plays a file of music of its own
# (ZIVU_AUDITION) through a private PulseAudio daemon and films ten seconds of it live, as
# the timed film of ZIVU_FILM does (2.5 s after the window opens). Then it prints:
#   pictures    - the film's frames, the distinct pictures among them (a frame whose decoded
#                 picture equals the one before it is not distinct) and those a second of film;
#   gaps        - the longest time between two distinct pictures and the share of those
#                 gaps over 35 ms (a display at 60 Hz shows a picture twice or more then);
#   CPU time    - the process's user + system time from the film's start to its end, beside
#                 the wall time of that stretch;
#   load        - the machine's load average before and after, and its cores.
# Not a test: it names no limit and fails only when no film came out.
#
# Usage: run_live_bench.sh path/to/Standalone/ZIVU [FORMAT] [TILES] [GRID]
#   FORMAT  9:16 (default, 1080 x 1920), 1:1, 16:9, or window (twice the window's size)
#   TILES   content ids (default: the nine tiles of the offline benchmarks)
#   GRID    the grid (ZIVU_LAYOUT): default 14 (3 x 3) for nine tiles, 0 for one tile, and
#           the program's own choice otherwise
#   LIVE_BENCH_NICE (default -15, as root) is the niceness it runs at: a live film is
#   real-time work, and the live film test runs it so too; 0 runs it as ordinary work.
#   KEEP_FILM=path keeps the film there.
# Examples: the window-size film of the nine tiles: run_live_bench.sh BINARY window
#           a single tile: run_live_bench.sh BINARY 9:16 22
set -uo pipefail
app="$1"
format="${2:-9:16}"
tiles="${3:-1,8,19,22,24,28,33,100,102}"
count=$(awk -F, '{ print NF }' <<<"$tiles")
case "$count" in
    1) grid="${4:-0}" ;;
    9) grid="${4:-14}" ;;
    *) grid="${4:-}" ;;
esac
case "$format" in
    9:16) film=1 ;;
    1:1) film=2 ;;
    16:9) film=3 ;;
    window) film=0 ;;
    *) echo "FORMAT is 9:16, 1:1, 16:9 or window, not '$format'"; exit 2 ;;
esac
niceness="${LIVE_BENCH_NICE:--15}"

here="$(dirname "$0")"
source "$here/../offline/offline_bench_common.sh"
source "$here/../../tests/tools/pulse.sh"
source "$here/../../tests/tools/film_home.sh"
open_bench_workspace || exit 1
# Whatever ends the script: the application, the sound server, the display and the work
# folder go. The sound server makes its runtime folder anew as it shuts down, so the folder
# is removed once the server has gone.
end_live_bench() {
    [ -n "${app_pid:-}" ] && kill -9 "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    local server=""
    [ -f "$work/pulse/run/pid" ] && server=$(cat "$work/pulse/run/pid")
    stop_pulse
    if [ -n "$server" ]; then
        for _ in $(seq 100); do kill -0 "$server" 2>/dev/null || break; sleep 0.05; done
    fi
    stop_xvfb
    rm -rf "$work"
}
trap end_live_bench EXIT
start_pulse "$work/pulse" >/dev/null || { echo "PulseAudio did not start"; exit 1; }

make_music 30 "$work/music.wav" || { echo "no test signal"; exit 1; }

home="$work/home" films="$work/films"
film_folder_prefs "$home" "$films"
# The finished film is announced by showing its folder: a stand-in notes it instead.
noting_xdg_open "$work/bin" "$work/xdg-open.log"
# The device records the (silent) default source and plays to none: the file plays through
# the program, and the device only keeps its time.
input_only_audio "$home"

# cpu_ticks PID: the process's user + system time in clock ticks (all its threads).
cpu_ticks() {
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat" 2>/dev/null
}
seconds_now() { date +%s.%N; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
layout_env=()
[ -n "$grid" ] && layout_env=(ZIVU_LAYOUT="$grid")
nice -n "$niceness" env -u XDG_CONFIG_HOME HOME="$home" TMPDIR="$work/tmp" PATH="$work/bin:$PATH" \
    ZIVU_AUDITION="$work/music.wav" ZIVU_FILM="$film" ZIVU_TILES="$tiles" "${layout_env[@]}" \
    "$app" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!

log="$work/tmp/ZIVU/zivufilm.log"
started="" ended="" cpu_start="" cpu_end=""
# Every 20 ms: the film's start and end as its log shows them, with the CPU time then.
for _ in $(seq 3000); do
    kill -0 "$app_pid" 2>/dev/null || { echo "the application ended during the film"; exit 1; }
    if [ -z "$started" ] && [ -f "$log" ] && grep -q " started " "$log"; then
        started=$(seconds_now)
        cpu_start=$(cpu_ticks "$app_pid")
    fi
    if [ -n "$started" ] && grep -q "END" "$log"; then
        ended=$(seconds_now)
        cpu_end=$(cpu_ticks "$app_pid")
        break
    fi
    sleep 0.02
done
[ -n "$ended" ] || { echo "no film ended within 60 s"; tail -5 "$work/app.err"; exit 1; }
for _ in $(seq 300); do
    [ -s "$work/xdg-open.log" ] && break
    sleep 0.1
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
kill -9 "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=

made=("$films"/*.mp4)
[ -f "${made[0]}" ] || { echo "no film in the film folder"; exit 1; }
movie="${made[0]}"
[ -n "${KEEP_FILM:-}" ] && cp "$movie" "$KEEP_FILM"

size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$movie")
duration=$(ffprobe -v error -select_streams v:0 -show_entries stream=duration -of default=nw=1:nk=1 "$movie")
# Each decoded picture's time and checksum (framemd5: "stream, dts, pts, duration, size, md5"),
# the times in the film's own time base: rounded to the nominal 60 fps, gaps would look
# like whole sixtieths.
ffmpeg -v error -i "$movie" -an -fps_mode passthrough -enc_time_base -1 -f framemd5 "$work/frames.md5" ||
    { echo "could not decode the film"; exit 1; }
timebase=$(sed -n 's/^#tb 0: //p' "$work/frames.md5")
ticks=$(getconf CLK_TCK)

awk -F', *' -v tb="$timebase" -v duration="$duration" -v size="$size" -v format="$format" -v tiles="$tiles" \
    -v grid="${grid:-chosen by the program}" '
    BEGIN { split(tb, q, "/"); unit = q[1] / q[2] }
    /^#/ { next }
    {
        frames++
        t = $3 * unit
        if (frames > 1 && $6 == last) next
        distinct++
        if (distinct > 1) {
            gap = t - shown; gaps++
            if (gap > longest) longest = gap
            if (gap > 0.035) slow++
        }
        shown = t; last = $6
    }
    END {
        printf "live film %s (%s), tiles %s, grid %s: %.2f s of film\n", format, size, tiles, grid, duration
        printf "  pictures     %d frames, %d distinct: %.1f distinct pictures a second\n", frames, distinct,
            distinct / duration
        printf "  gaps         longest %.1f ms; %.1f %% of %d over 35 ms (%d)\n", 1000 * longest,
            gaps ? 100 * slow / gaps : 0, gaps, slow
    }' "$work/frames.md5"
awk -v a="$started" -v b="$ended" -v c0="$cpu_start" -v c1="$cpu_end" -v hz="$ticks" 'BEGIN {
    wall = b - a; cpu = (c1 - c0) / hz
    printf "  CPU time     %.2f s user+sys in %.2f s of wall time while filming (%.2f cores)\n", cpu, wall, cpu / wall }'
printf '  load average %s before, %s after; %s cores; niceness %s\n' "$load_before" "$load_after" "$(nproc)" "$niceness"
grep -E "END" "$log" | sed 's/^/  film log: /'
