#!/usr/bin/env bash
# Starts a private PulseAudio daemon (tools/pulse.sh), makes audio files at 48 and 44.1 kHz,
# measures each with ffmpeg's ebur128 filter (integrated loudness and true peak, from the
# filter's metadata, which carries more decimals than its summary) and runs the file-rate
# live test, which plays each on a device at the other rate.
set -uo pipefail
binary="$1"

work=$(mktemp -d)
cleanup() {
    stop_pulse
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/../tools/pulse.sh"
unset DISPLAY
export HOME="$work/home"
mkdir -p "$HOME"
start_pulse "$work/pulse" || exit 1

# pink RATE FILE: ten seconds of pink noise at about -21 LUFS, a noise of its own on each
# side, none of it clipped.
pink() {
    ffmpeg -v error -nostdin -f lavfi -i "anoisesrc=color=pink:amplitude=0.35:seed=7:sample_rate=$1:duration=10" \
        -f lavfi -i "anoisesrc=color=pink:amplitude=0.35:seed=8:sample_rate=$1:duration=10" \
        -filter_complex "[0][1]amerge=inputs=2" -c:a pcm_s24le "$2"
}
# A -30 dBFS 1 kHz sine with 20 ms at -3 dBFS from 0.05 s on: the start of the file must be
# measured from its first sample.
burst='if(between(t\,0.05\,0.07)\,0.70795\,0.031623)*sin(2*PI*1000*t)'
pink 48000 "$work/pink-48k.wav" && pink 44100 "$work/pink-44k.wav" &&
    ffmpeg -v error -nostdin -f lavfi -i "aevalsrc='$burst|$burst':s=44100:d=5" -c:a pcm_s24le "$work/burst-44k.wav" ||
    { echo "FAIL: no test files"; exit 1; }

# reference FILE: "integrated true-peak" (LUFS, dBTP) over the whole file.
reference() {
    ffmpeg -nostats -hide_banner -nostdin -i "$1" -af "ebur128=peak=true:metadata=1,ametadata=mode=print:file=-" \
        -f null - 2>/dev/null |
        awk -F= '/lavfi.r128.I=/ { i = $2 } /lavfi.r128.true_peak=/ { p = $2 }
                 END { if (i != "" && p > 0) printf "%s %.3f\n", i, 20 * log(p) / log(10) }'
}

cases=""
for spec in "pink-48k.wav 44100 10" "pink-44k.wav 48000 10" "burst-44k.wav 48000 5"; do
    read -r name device seconds <<<"$spec"
    read -r integrated peak <<<"$(reference "$work/$name")"
    [ -n "${peak:-}" ] || { echo "FAIL: ffmpeg did not measure $name"; exit 1; }
    cases+="$work/$name|$device|$seconds|$integrated|$peak"$'\n'
done

# Real-time work, above ordinary work as on a musician's machine (nice -15, as root).
ZIVU_FILE_RATE_CASES="$cases" nice -n -15 ${ZIVU_LIVE_WRAPPER:-} "$binary"
