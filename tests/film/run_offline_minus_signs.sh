#!/usr/bin/env bash
# The level meter alone on a 360 x 360 offline film of pink noise peaking at -10 dBFS shows
# the minus signs of its negative numbers, its scale's and its two holds', small as they
# are there (about 8 and 10 pixels tall): judged from the pixels of the frame at 2.5 s,
# when the holds have long settled, by the minus-sign checker.
set -uo pipefail
app="$1"
minus_check="$2"

here="$(dirname "$0")"
source "$here/film_tools.sh"
begin_offline_test

sox -R -q -n -r 48000 -c 2 -b 16 "$work/pink.wav" synth 4 pinknoise gain -n -10 ||
    { echo "FAIL: no test signal"; exit 1; }
film="$work/level.mp4"
render_offline level ZIVU_AUDITION="$work/pink.wav" ZIVU_OUT="$film" ZIVU_TILES=100 ZIVU_W=360 ZIVU_H=360 ZIVU_DUR=3
wait_renders
expect_written level "$film" || { echo "FAIL: the film was not written"; exit 1; }
size="$(stream_field "$film" v:0 width)x$(stream_field "$film" v:0 height)"
[ "$size" = 360x360 ] || { echo "FAIL: the film is $size, not 360x360"; exit 1; }

ffmpeg -v error -ss 2.5 -i "$film" -frames:v 1 -vf format=gray -f rawvideo "$work/frame.gray" ||
    { echo "FAIL: no frame at 2.5 s"; exit 1; }
"$minus_check" 360 360 <"$work/frame.gray" || fail "a minus sign is missing (or the picture is not the level meter)"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "every negative number of the level meter shows its minus sign"
