#!/usr/bin/env bash
# The offline render's speed as a multiple of real time: the real standalone binary on a
# private Xvfb display (Mesa's software renderer), a portrait film of 1080 x 1920 at 30 fps
# with four tiles, of a SECONDS-long stretch (default 20) of a busy test signal.
# Prints two figures:
#   end to end   - from the process start to its exit (start-up, decoding, frames, finalising);
#   frame phase  - from the film writer's start to its END line in the film log (the frames
#                  and the encoder draining), which is what a longer film scales with.
# The goal is at least 1.5 times real time. Not a test: the figures depend on the machine
# and on what else runs on it (the load average is printed beside them).
# Usage: run_offline_bench.sh path/to/Standalone/ZIVU [SECONDS] [TILES]
set -uo pipefail
app="$1"
seconds="${2:-20}"
tiles="${3:-1,100,102,19}"

source "$(dirname "$0")/offline_bench_common.sh"
open_bench_workspace || exit 1

sox -q -n -r 48000 -c 2 -b 16 "$work/music.wav" synth "$((seconds + 2))" pinknoise synth "$((seconds + 2))" sine mix 110 \
    tremolo 2 90 vol 0.5 || { echo "no test signal"; exit 1; }

started=$(date +%s.%N)
env -u PULSE_SERVER HOME="$work/home" TMPDIR="$work/tmp" ZIVU_OFFLINE=1 ZIVU_AUDITION="$work/music.wav" \
    ZIVU_OUT="$work/film.mp4" ZIVU_START=1 ZIVU_DUR="$seconds" ZIVU_FPS=30 ZIVU_FILM=1 ZIVU_TILES="$tiles" \
    "$app" >/dev/null 2>"$work/app.err"
status=$?
ended=$(date +%s.%N)
load=$(cut -d' ' -f1-3 /proc/loadavg)

if [ "$status" -ne 0 ] || ! grep -q "ZIVU offline: wrote" "$work/app.err"; then
    echo "the render failed (status $status):"
    grep "ZIVU offline" "$work/app.err"
    exit 1
fi

log="$work/tmp/ZIVU/zivufilm.log"
# Log lines start with the seconds since the log opened: "[  21.12] END  audio ...".
frame_phase=$(awk '{ match($0, /[0-9]+\.[0-9]+/); t = substr($0, RSTART, RLENGTH) }
    / started / { s = t } / END / { e = t } END { if (s != "" && e != "") print e - s }' "$log")
total=$(awk -v a="$started" -v b="$ended" 'BEGIN { print b - a }')
frames=$(ffprobe -v error -select_streams v:0 -show_entries stream=nb_frames,width,height -of csv=p=0 "$work/film.mp4")

printf 'offline render, %s s of film at 1080x1920, 30 fps, tiles %s (frames: %s)\n' "$seconds" "$tiles" "$frames"
printf '  end to end  %6.2f s  = %5.2f x real time\n' "$total" "$(awk -v d="$seconds" -v t="$total" 'BEGIN { print d / t }')"
printf '  frame phase %6.2f s  = %5.2f x real time\n' "$frame_phase" \
    "$(awk -v d="$seconds" -v t="$frame_phase" 'BEGIN { print d / t }')"
printf '  load average %s, %s cores\n' "$load" "$(nproc)"
grep -E "END|started" "$log" | sed 's/^/  film log: /'
