#!/usr/bin/env bash
# The offline render beside FFmpeg's own audio visualisation, run alternately in one go so
# that both see the same load. Both make a film of the same 20 s music-like piece at the
# same size and rate with the same encoders and bit rate:
#   ZIVU    - the real standalone binary on a private Xvfb display (Mesa's software
#             renderer), ZIVU_OFFLINE with the given tiles;
#   FFmpeg  - showspectrum, showwaves and avectorscope stacked into one picture, libx264
#             superfast High + AAC, the bit rate ZIVU gives a film of that size.
# For each run it prints the wall time, the multiple of real time, the CPU seconds per film
# second (user + system, of the process; for ZIVU also what the X server spent for it) and
# the peak resident memory; then the medians and the ratio of the two multiples of real time
# (ZIVU / FFmpeg, above 1 = ZIVU is faster). Not a test: the figures depend on the machine
# and on what else runs on it (the load average is printed beside them).
#
# Usage: run_offline_vs_ffmpeg.sh path/to/Standalone/ZIVU [RUNS] [TILES] [WIDTHxHEIGHT]
#   RUNS defaults to 5, TILES to nine built contents, the size to 1080x1920. FILM_SECONDS
#   (default 20) and FILM_FPS (default 30) change the film; KEEP_FILMS=folder keeps the
#   last film of each side there. BEFORE=path/to/another/ZIVU adds a third side, "before",
#   run in turn with the other two (say, the build before a change).
set -uo pipefail
app="$1"
runs="${2:-5}"
tiles="${3:-1,8,19,22,24,28,33,100,102}"
size="${4:-1080x1920}"
seconds="${FILM_SECONDS:-20}"
fps="${FILM_FPS:-30}"
width="${size%x*}"
height="${size#*x}"

source "$(dirname "$0")/offline_bench_common.sh"
open_bench_workspace || exit 1
make_music "$seconds" "$work/music.wav" || { echo "no test signal"; exit 1; }

bitrate=$(( width * height * 9 < 30000000 ? width * height * 9 : 30000000 ))
pane=$(( (height / 3) & ~1 ))
last=$(( height - 2 * pane ))

# ticks_of PID: the CPU time the process has used, in clock ticks.
ticks_of() {
    awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0
}
hz=$(getconf CLK_TCK)

# render_with BINARY FILM: one offline render; sets server to the X server's CPU seconds.
render_with() {
    local binary="$1" film="$2" before after
    before=$(ticks_of "$xvfb_pid")
    env -u PULSE_SERVER HOME="$work/home" TMPDIR="$work/tmp" ZIVU_OFFLINE=1 ZIVU_AUDITION="$work/music.wav" \
        ZIVU_OUT="$film" ZIVU_START=0 ZIVU_DUR="$seconds" ZIVU_FPS="$fps" ZIVU_BPM=120 \
        ZIVU_W="$width" ZIVU_H="$height" ZIVU_TILES="$tiles" \
        /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$binary" >/dev/null 2>"$work/app.err"
    local status=$?
    after=$(ticks_of "$xvfb_pid")
    if [ "$status" -ne 0 ] || ! grep -q "ZIVU offline: wrote" "$work/app.err"; then
        echo "the render with $binary failed (status $status):"
        grep "ZIVU offline" "$work/app.err"
        exit 1
    fi
    server=$(awk -v a="$before" -v b="$after" -v hz="$hz" 'BEGIN { print (b - a) / hz }')
}
run_zivu() { render_with "$app" "$work/zivu.mp4"; }
run_before() { render_with "$BEFORE" "$work/before.mp4"; }

run_ffmpeg() {
    /usr/bin/time -f "%e %U %S %M" -o "$work/time" ffmpeg -v error -y -i "$work/music.wav" -t "$seconds" -filter_complex \
        "[0:a]asplit=4[a1][a2][a3][sound];
         [a1]showspectrum=s=${width}x${pane}:slide=scroll:color=intensity:fps=${fps}[v1];
         [a2]showwaves=s=${width}x${pane}:mode=cline:rate=${fps}[v2];
         [a3]avectorscope=s=${width}x${last}:rate=${fps}:zoom=1.5[v3];
         [v1][v2][v3]vstack=inputs=3,fps=${fps},format=yuv420p[video]" \
        -map "[video]" -map "[sound]" -c:v libx264 -preset superfast -profile:v high -b:v "$bitrate" \
        -g "$((2 * fps))" -c:a aac -b:a 192k -ar 48000 "$work/ffmpeg.mp4" \
        2>"$work/ffmpeg.err"
    local status=$?
    [ "$status" -eq 0 ] || { echo "the FFmpeg chain failed:"; cat "$work/ffmpeg.err"; exit 1; }
    server=0
}

# measure SIDE: one run; appends "wall cpu server rss" to WORK/SIDE.runs.
measure() {
    local side="$1"
    "run_$side"
    read -r wall user system rss <"$work/time"
    local load
    load=$(cut -d' ' -f1 /proc/loadavg)
    echo "$wall $user $system $server $rss $load" >>"$work/$side.runs"
    awk -v side="$side" -v w="$wall" -v u="$user" -v s="$system" -v x="$server" -v m="$rss" -v d="$seconds" -v l="$load" \
        'BEGIN { printf "  %-6s %6.2f s  %5.2f x real time  %5.2f CPU s per film s (X server %4.2f)  peak %4.0f MB  load %s\n",
                 side, w, d / w, (u + s + x) / d, x / d, m / 1024, l }'
}

echo "offline film of ${seconds} s at ${width}x${height}, ${fps} fps, ZIVU tiles ${tiles}, ${bitrate} bit/s"
echo "  load average at the start: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
for i in $(seq "$runs"); do
    [ -n "${BEFORE:-}" ] && measure before
    measure zivu
    measure ffmpeg
done

frames=$(ffprobe -v error -select_streams v:0 -show_entries stream=nb_frames,width,height -of csv=p=0 "$work/zivu.mp4")
[ -n "${KEEP_FILMS:-}" ] && mkdir -p "$KEEP_FILMS" && cp "$work/zivu.mp4" "$work/ffmpeg.mp4" "$KEEP_FILMS/"

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
speed() { awk -v d="$seconds" '{ print d / $1 }' "$work/$1.runs" | median; }
cpu() { awk -v d="$seconds" '{ print ($2 + $3 + $4) / d }' "$work/$1.runs" | median; }
rss() { awk '{ print $5 / 1024 }' "$work/$1.runs" | median; }
# The ratio of each alternating pair, so that a change of load between pairs cancels out.
pair_ratio=$(paste -d' ' "$work/zivu.runs" "$work/ffmpeg.runs" | awk '{ print $7 / $1 }' | median)

echo "medians of $runs runs each (ZIVU film: $frames):"
printf '  ZIVU    %5.2f x real time  %5.2f CPU s per film s  peak %4.0f MB\n' "$(speed zivu)" "$(cpu zivu)" "$(rss zivu)"
[ -n "${BEFORE:-}" ] &&
    printf '  before  %5.2f x real time  %5.2f CPU s per film s  peak %4.0f MB\n' "$(speed before)" "$(cpu before)" "$(rss before)"
printf '  FFmpeg  %5.2f x real time  %5.2f CPU s per film s  peak %4.0f MB\n' "$(speed ffmpeg)" "$(cpu ffmpeg)" "$(rss ffmpeg)"
printf '  ratio ZIVU / FFmpeg (median of the pairs): %4.2f\n' "$pair_ratio"
[ -n "${BEFORE:-}" ] &&
    printf '  ratio before / FFmpeg (median of the pairs): %4.2f\n' \
        "$(paste -d' ' "$work/before.runs" "$work/ffmpeg.runs" | awk '{ print $7 / $1 }' | median)"
echo "  load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
