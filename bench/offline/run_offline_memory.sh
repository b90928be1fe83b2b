#!/usr/bin/env bash
# The offline render's peak memory for a long stretch: the real standalone binary on a
# private Xvfb display renders MINUTES (default 30) of a 44.1 kHz stereo file into a small
# film (128 x 128 at 10 frames per second, so the pictures cost little) and GNU time
# reports the largest resident set. The file is read as the render goes, so the figure
# should not grow with the stretch's length. Not a test: the figure depends on the machine.
# Usage: run_offline_memory.sh path/to/Standalone/ZIVU [MINUTES]
set -uo pipefail
app="$1"
minutes="${2:-30}"

source "$(dirname "$0")/offline_bench_common.sh"
open_bench_workspace || exit 1
sox -q -n -r 44100 -c 2 -b 16 "$work/long.wav" synth "$((minutes * 60))" pinknoise vol 0.3 || { echo "no test signal"; exit 1; }

env -u PULSE_SERVER HOME="$work/home" TMPDIR="$work/tmp" ZIVU_OFFLINE=1 ZIVU_AUDITION="$work/long.wav" \
    ZIVU_OUT="$work/film.mp4" ZIVU_DUR="$((minutes * 60))" ZIVU_FPS=10 ZIVU_W=128 ZIVU_H=128 ZIVU_TILES=1,100 \
    /usr/bin/time -v "$app" >/dev/null 2>"$work/app.err"
status=$?
grep "ZIVU offline" "$work/app.err"
[ "$status" -eq 0 ] || { echo "the render failed (status $status)"; exit 1; }
printf 'offline render of %s minutes at 44.1 kHz: peak resident memory %s MB, %s s\n' "$minutes" \
    "$(awk '/Maximum resident set size/ { printf "%.0f", $NF / 1024 }' "$work/app.err")" \
    "$(awk '/Elapsed \(wall clock\)/ { print $NF }' "$work/app.err")"
