#!/usr/bin/env bash
# "nebula" alone in an offline film of 20 s of music, from the real standalone binary under
# Xvfb: its particles drift through the edges of the tile and on, so no edge gathers them.
# Over the whole film the outer 2 % of the tile (a strip of 2 % of the side along each edge)
# holds no more of the lit pixels than twice its share of the area, and neither does any
# one edge's strip.
set -uo pipefail
app="$1"
edge_share="$2"

here="$(dirname "$0")"
source "$here/film_tools.sh"
begin_offline_test

for tool in ffmpeg ffprobe sox; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done

# Music enough for the bands: pink noise under a bass line that swells and falls, a kick
# every half second.
sox -R -q -n -r 48000 -c 2 -b 16 "$work/pad.wav" synth 20 pinknoise synth 20 sine mix 55-220 tremolo 0.5 80 vol 0.4 &&
    sox -R -q -n -r 48000 -c 2 -b 16 "$work/kick.wav" synth 0.12 sine 120-40 fade q 0 0.12 0.1 pad 0 0.38 repeat 39 vol 0.6 &&
    sox -R -q -m "$work/pad.wav" "$work/kick.wav" "$work/music.wav" ||
    { echo "FAIL: no music"; exit 1; }

size=540
render_offline nebula ZIVU_AUDITION="$work/music.wav" ZIVU_OUT="$work/nebula.mp4" ZIVU_TILES=22 ZIVU_LAYOUT=0 \
    ZIVU_W=$size ZIVU_H=$size ZIVU_DUR=20
wait_renders
expect_written nebula "$work/nebula.mp4" || { echo "FAIL: the film was not written"; exit 1; }

# The single tile fills the frame but for a pixel's inset on each side; lit means above the
# palette's background and the faint starfield.
tile=$((size - 2))
figures=$(ffmpeg -v error -i "$work/nebula.mp4" -an -vf "crop=$tile:$tile:1:1,format=gray" -f rawvideo - |
    "$edge_share" "$tile" "$tile" 96 0.02) || { echo "FAIL: could not measure the frames"; exit 1; }
echo "nebula film: $figures"

[ "$(figure "$figures" frames)" = 600 ] || fail "expected 600 frames ($figures)"
for key in ratio left right top bottom; do
    value=$(figure "$figures" "$key")
    [ -n "$value" ] || fail "no $key figure"
    above "$value" 2 && fail "the outer 2 % ($key) holds $value times its share of the lit pixels"
done
[ "$failures" = 0 ] && echo "ok: no edge gathers the particles"
exit "$failures"
