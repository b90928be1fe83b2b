#!/usr/bin/env bash
# The status meter's smallest digits keep their shapes through the encoder: in a 540 x 960
# offline film of a 3 x 3 grid (the smallest film the program makes; its readings are drawn
# at the smallest text size there), at the film's own bit rate, the last digit of "SINCE
# RESET" in the frames at 3.5, 5.5 and 6.5 s, a 3, a 5 and a 6, each reads as itself and
# differs clearly from the others, judged from the decoded pixels by the digit shape checker.
set -uo pipefail
app="$1"
digit_check="$2"

here="$(dirname "$0")"
source "$here/film_tools.sh"
begin_offline_test

sox -R -q -n -r 48000 -c 2 -b 16 "$work/sine.wav" synth 8 sine 1000 vol 0.1 ||
    { echo "FAIL: no test signal"; exit 1; }
film="$work/status.mp4"
render_offline status ZIVU_AUDITION="$work/sine.wav" ZIVU_OUT="$film" ZIVU_DUR=7 ZIVU_FILM=1 ZIVU_SCALE=0.5 \
    ZIVU_TILES=100,101,102,103,111,105,106,107,108 ZIVU_LAYOUT=14
wait_renders
expect_written status "$film" || { echo "FAIL: the film was not written"; exit 1; }
size="$(stream_field "$film" v:0 width)x$(stream_field "$film" v:0 height)"
[ "$size" = 540x960 ] || { echo "FAIL: the film is $size, not 540x960"; exit 1; }

# The status meter is the middle tile: 180 x 320 pixels from (180, 320).
for t in 3.5 5.5 6.5; do
    ffmpeg -v error -ss "$t" -i "$film" -frames:v 1 -vf "crop=180:320:180:320,format=gray" -f rawvideo \
        "$work/status-$t.gray" || fail "no frame at $t s"
done
cat "$work/status-3.5.gray" "$work/status-5.5.gray" "$work/status-6.5.gray" >"$work/status.gray"
"$digit_check" 180 320 356 <"$work/status.gray" || fail "the seconds since the reset do not read 3, 5 and 6"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "the status meter's 3, 5 and 6 read right in the encoded film"
