#!/usr/bin/env bash
# The offline film of a preset's tiles from the real standalone binary under Xvfb: a
# landscape film (960 x 540) of a music-like stereo test signal with the preset's grid,
# tiles and palette, which must end as a written film; in its frame at SECONDS every tile's
# rectangle (or every tile CHECKED names) shows drawn content over the palette's
# background. The frame is kept as OUT_DIR/NAME.png for a developer to look at.
#
# Usage: run_preset_film.sh APP SCREENSHOT_CHECK OUT_DIR NAME GRID TILES PALETTE SECONDS [CHECKED]
#   TILES: content ids as ZIVU_TILES takes them ("105,104,108"); GRID and PALETTE: rows;
#   CHECKED: tile positions from 0 ("0,1,4"), all when absent.
set -uo pipefail
app="$1"
check="$2"
out="$3"
name="$4"
grid="$5"
tiles="$6"
palette="$7"
seconds="$8"
checked="${9:-}"

source "$(dirname "$0")/film_tools.sh"
begin_offline_test

duration=$(awk -v s="$seconds" 'BEGIN { print s + 1.5 }')
music_like_signal "$work/music.wav" "$duration" || { echo "FAIL: no test signal"; exit 1; }

film="$work/$name.mp4"
render_offline "$name" ZIVU_AUDITION="$work/music.wav" ZIVU_OUT="$film" ZIVU_TILES="$tiles" ZIVU_LAYOUT="$grid" \
    ZIVU_PALETTE="$palette" ZIVU_FILM=3 ZIVU_SCALE=0.5 ZIVU_DUR="$(awk -v s="$seconds" 'BEGIN { print s + 0.5 }')"
wait_renders
expect_written "$name" "$film" || { echo "FAIL: $name did not end as a written film"; exit 1; }

ffmpeg -v error -ss "$seconds" -i "$film" -frames:v 1 "$work/frame.ppm" || { echo "FAIL: no frame at $seconds s"; exit 1; }
mkdir -p "$out"
ffmpeg -v error -y -i "$work/frame.ppm" "$out/$name.png" || echo "(could not keep the frame as $out/$name.png)"

echo "$name: grid $grid, tiles $tiles, palette $palette, frame at $seconds s:"
# shellcheck disable=SC2086 # the checked positions are a list of words
"$check" film "$work/frame.ppm" "$grid" "$palette" ${checked//,/ } || fail "a tile of $name shows background only at $seconds s"

[ "$failures" -eq 0 ] || exit 1
echo "every tile of $name drawn"
