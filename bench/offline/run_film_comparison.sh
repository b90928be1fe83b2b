#!/usr/bin/env bash
# Renders one offline film with each of two standalone binaries (say, before and after a
# change) from the same music and settings, decodes both and prints how far their pictures
# differ: per plane (Y, U, V) the largest difference of any pixel in any frame, and the
# PSNR over the whole film. Equal pictures give equal films (the encoder is deterministic):
# largest differences 0. Not a test: it names no limit.
#
# Usage: run_film_comparison.sh BINARY_A BINARY_B [TILES] [WIDTHxHEIGHT] [SECONDS]
#   KEEP_FILMS=folder keeps both films there (a.mp4, b.mp4). Extra ZIVU_* settings (a title
#   card, a palette) pass through the environment.
set -uo pipefail
app_a="$1"
app_b="$2"
tiles="${3:-1,8,19,22,24,28,33,100,102}"
size="${4:-1080x1920}"
seconds="${5:-5}"

source "$(dirname "$0")/offline_bench_common.sh"
open_bench_workspace || exit 1
make_music "$seconds" "$work/music.wav" || { echo "no test signal"; exit 1; }

render() {
    local name="$1" app="$2"
    mkdir -p "$work/home-$name"
    env -u PULSE_SERVER HOME="$work/home-$name" TMPDIR="$work/home-$name" ZIVU_OFFLINE=1 ZIVU_AUDITION="$work/music.wav" \
        ZIVU_OUT="$work/$name.mp4" ZIVU_START=0 ZIVU_DUR="$seconds" ZIVU_FPS=30 ZIVU_BPM=120 \
        ZIVU_W="${size%x*}" ZIVU_H="${size#*x}" ZIVU_TILES="$tiles" "$app" >/dev/null 2>"$work/$name.err"
    grep -q "ZIVU offline: wrote" "$work/$name.err" || { echo "the render with $app failed:"; cat "$work/$name.err"; exit 1; }
}
render a "$app_a"
render b "$app_b"

frames() { ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }
echo "films of ${seconds} s at ${size}, tiles ${tiles}: $(frames "$work/a.mp4") and $(frames "$work/b.mp4") frames"

# The difference picture of each frame pair, and its largest value per plane.
ffmpeg -v error -i "$work/a.mp4" -i "$work/b.mp4" -filter_complex \
    "[0:v][1:v]blend=all_mode=difference,signalstats,metadata=print:file=$work/stats.txt" -f null - ||
    { echo "could not compare the films"; exit 1; }
awk -F= '/lavfi.signalstats.YMAX=/ { y = $2 > y ? $2 : y } /lavfi.signalstats.UMAX=/ { u = $2 > u ? $2 : u }
    /lavfi.signalstats.VMAX=/ { v = $2 > v ? $2 : v }
    END { printf "largest difference of a pixel in any frame (8-bit levels): Y %d, U %d, V %d\n", y, u, v }' "$work/stats.txt"
ffmpeg -v error -i "$work/a.mp4" -i "$work/b.mp4" -filter_complex "[0:v][1:v]psnr=stats_file=$work/psnr.txt" -f null - &&
    awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^psnr_avg:/) { split($i, p, ":"); s += (p[2] == "inf" ? 100 : p[2]); n++ } }
        END { printf "PSNR of B against A, mean over the frames: %.2f dB (100 = identical)\n", s / n }' "$work/psnr.txt"
awk -F= '/lavfi.signalstats.YMAX=/ { n++; if ($2 > 0) d++ } END { printf "frames whose luma differs: %d of %d\n", d, n }' "$work/stats.txt"
cmp -s "$work/a.mp4" "$work/b.mp4" && echo "the two films are the same file, byte for byte"

if [ -n "${KEEP_FILMS:-}" ]; then
    mkdir -p "$KEEP_FILMS"
    cp "$work/a.mp4" "$work/b.mp4" "$KEEP_FILMS/"
fi
