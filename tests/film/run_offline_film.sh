#!/usr/bin/env bash
# The offline render of the real standalone binary under Xvfb, checked from the outside with
# ffprobe and ffmpeg, for a table of sizes, rates and lengths:
#   - it ends by itself with status 0 and its only own line on stderr is
#     "ZIVU offline: wrote <path>";
#   - the film has exactly round(fps x duration) frames of the size ZIVU_FILM, ZIVU_SCALE or
#     ZIVU_W + ZIVU_H give, at that rate, H.264 High with AAC audio as long as the video;
#   - the picture is not black and moves;
#   - beside the software renderer the encoder runs on two threads;
#   - its audio is the requested stretch of the file: on a file whose level rises 3 dB a
#     second, the film's integrated loudness matches that of the same stretch of the source
#     within 0.5 LU (a stretch 0.2 s off, or one that keeps the pre-roll, misses it).
set -uo pipefail
app="$1"
frame_check="$2"

here="$(dirname "$0")"
source "$here/film_tools.sh"
begin_offline_test

# A busy stereo signal for the pictures, and the rising tone for the loudness.
sox -R -q -n -r 48000 -c 2 -b 16 "$work/music.wav" synth 4 pinknoise synth 4 sine mix 110 tremolo 2 90 vol 0.5 ||
    { echo "FAIL: no test signal"; exit 1; }
ffmpeg -v error -f lavfi \
    -i "aevalsrc='pow(10,(-40+3*t)/20)*sin(2*PI*1000*t)|pow(10,(-43+3*t)/20)*sin(2*PI*997*t)':s=44100:d=8" \
    -c:a pcm_s16le "$work/rising.wav" || { echo "FAIL: no rising tone"; exit 1; }

# name | environment | size | frames per second | frames
cases=(
    "landscape-quarter|ZIVU_FILM=3 ZIVU_SCALE=0.25 ZIVU_DUR=2|480x270|30|60"
    "explicit-size|ZIVU_W=1001 ZIVU_H=20 ZIVU_FPS=24 ZIVU_DUR=1.3|1000x64|24|31"
    "square-full-size|ZIVU_FILM=2 ZIVU_DUR=0.5|1080x1080|30|15"
    "clamped|ZIVU_FILM=0 ZIVU_SCALE=0.1 ZIVU_W=640 ZIVU_FPS=5 ZIVU_DUR=2|270x480|10|20"
    "fastest|ZIVU_FILM=7 ZIVU_SCALE=0.25 ZIVU_FPS=120 ZIVU_DUR=0.5|480x270|60|30"
    "stretch|ZIVU_FILM=3 ZIVU_SCALE=0.25 ZIVU_START=3.5 ZIVU_DUR=3|480x270|30|90"
)

mkdir -p "$work/films and such"
for row in "${cases[@]}"; do
    IFS='|' read -r name environment size fps frames <<<"$row"
    source_file="$work/music.wav"
    [ "$name" = stretch ] && source_file="$work/rising.wav"
    # shellcheck disable=SC2086 # the environment column is a list of words
    render_offline "$name" ZIVU_AUDITION="$source_file" ZIVU_OUT="$work/films and such/$name.mp4" \
        ZIVU_TILES=1,100,102,19 $environment
done
wait_renders

cores=$(nproc)
encoder_threads=$(( cores / 2 < 2 ? 2 : cores / 2 ))
for row in "${cases[@]}"; do
    IFS='|' read -r name environment size fps frames <<<"$row"
    film="$work/films and such/$name.mp4"
    expect_written "$name" "$film" || { fail "$name did not end as a written film"; continue; }
    [ -s "$film" ] || { fail "$name: no film at $film"; continue; }

    got="$(stream_field "$film" v:0 codec_name) $(stream_field "$film" v:0 profile) $(stream_field "$film" a:0 codec_name)"
    [ "$got" = "h264 High aac" ] || fail "$name: streams are '$got', expected 'h264 High aac'"
    # Beside frames drawn side by side by the software renderer (Mesa's llvmpipe here) the
    # encoder runs on half the cores, at least two; x264 writes its settings into the stream.
    if [ "$name" = square-full-size ] && ! grep -aq " threads=$encoder_threads " "$film"; then
        fail "$name: the encoder did not run on $encoder_threads threads: $(grep -ao "threads=[0-9]* " "$film" | sed -n 1p)"
    fi
    got="$(stream_field "$film" v:0 width)x$(stream_field "$film" v:0 height)"
    [ "$got" = "$size" ] || fail "$name: size $got, expected $size"
    got=$(stream_field "$film" v:0 r_frame_rate)
    [ "$got" = "$fps/1" ] || fail "$name: frame rate $got, expected $fps/1"
    got=$(counted_frames "$film")
    [ "$got" = "$frames" ] || fail "$name: $got frames, expected $frames"
    video=$(stream_field "$film" v:0 duration)
    audio=$(stream_field "$film" a:0 duration)
    within "$video" "$(awk -v n="$frames" -v r="$fps" 'BEGIN { print n / r }')" 0.001 ||
        fail "$name: video lasts $video s"
    within "$audio" "$video" "$(awk -v r="$fps" 'BEGIN { print 2 / r }')" ||
        fail "$name: audio lasts $audio s, video $video s"

    # Not black and not bare background (a flat background of the darkest palette reads
    # about 13, black 1, and neither has pixels at grey 80): every frame has drawn content,
    # and the frames at a quarter and at three quarters of the film differ.
    figures=$(frame_figures "$film" "null" 80)
    above "$(figure "$figures" meanMin)" 5 || fail "$name: a black frame ($figures)"
    above "$(figure "$figures" brightMin)" 0.005 || fail "$name: a frame without drawn content ($figures)"
    above "$(figure "$figures" change)" 0.8 || fail "$name: the picture hardly changes ($figures)"
    echo "ok: $name: $size, $frames frames at $fps fps, h264 High + aac, $figures"
done

film="$work/films and such/stretch.mp4"
if [ -s "$film" ]; then
    rendered=$(integrated_loudness -i "$film")
    requested=$(integrated_loudness -ss 3.5 -t 3 -i "$work/rising.wav")
    within "$rendered" "$requested" 0.5 ||
        fail "the film's audio has $rendered LUFS, the requested stretch of the file $requested LUFS"
    echo "ok: stretch audio $rendered LUFS, source 3.5 s to 6.5 s $requested LUFS"
fi

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all offline films as expected"
