#!/usr/bin/env bash
# Every built-in preset as an offline film from the real standalone binary under Xvfb: a
# 3 s landscape film (960 x 540) of a music-like stereo test signal with the preset's grid,
# tiles and palette. Each must end as a written film with one H.264 and one AAC stream, and
# in its frame at 2 s every tile's rectangle must show drawn content over the palette's
# background. The frames are kept in OUT_DIR for a developer to look at.
#
# Usage: run_every_preset_film.sh APP SCREENSHOT_CHECK PRESET_LIST OUT_DIR
set -uo pipefail
app="$1"
check="$2"
preset_list="$3"
out="$4"

here="$(dirname "$0")"
source "$here/film_tools.sh"
begin_offline_test
mkdir -p "$out"

music_like_signal "$work/music.wav" 3.5 || { echo "FAIL: no test signal"; exit 1; }
"$preset_list" >"$work/presets.txt" || { echo "FAIL: no preset list"; exit 1; }
count=$(grep -c . "$work/presets.txt")
[ "$count" -eq 46 ] || fail "the program lists $count built-in presets, not 46"

# file_name NAME: the preset's name as a file name.
file_name() { echo "$1" | tr -c 'A-Za-z0-9\n' '-'; }

# A few renders at a time: each takes a core or more of software GL.
parallel=4
mapfile -t presets <"$work/presets.txt"
for preset in "${presets[@]}"; do
    IFS='|' read -r name grid tiles palette <<<"$preset"
    file=$(file_name "$name")
    render_offline "$file" ZIVU_AUDITION="$work/music.wav" ZIVU_OUT="$work/$file.mp4" ZIVU_TILES="$tiles" \
        ZIVU_LAYOUT="$grid" ZIVU_PALETTE="$palette" ZIVU_FILM=3 ZIVU_SCALE=0.5 ZIVU_DUR=3
    [ "${#render_pids[@]}" -ge "$parallel" ] && wait_renders
done
wait_renders

for preset in "${presets[@]}"; do
    IFS='|' read -r name grid tiles palette <<<"$preset"
    file=$(file_name "$name")
    film="$work/$file.mp4"
    expect_written "$file" "$film" || { fail "$name did not end as a written film"; continue; }
    streams=$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$film" | sort | tr '\n' ' ')
    [ "$streams" = "aac h264 " ] || fail "$name: the film's streams are: $streams"
    ffmpeg -nostdin -v error -ss 2 -i "$film" -frames:v 1 "$work/$file.ppm" || { fail "$name: no frame at 2 s"; continue; }
    ffmpeg -nostdin -v error -y -i "$work/$file.ppm" "$out/$file.png" || echo "(could not keep the frame as $out/$file.png)"
    echo "$name: grid $grid, tiles $tiles, palette $palette:"
    "$check" film "$work/$file.ppm" "$grid" "$palette" || fail "a tile of $name shows background only at 2 s"
done

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "every tile of all $count built-in presets drawn in its film"
