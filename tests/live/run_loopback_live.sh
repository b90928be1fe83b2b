#!/usr/bin/env bash
# Starts a private PulseAudio daemon (tools/pulse.sh: the default sink is zivu_out), makes
# the test sounds (a 997 Hz sine of amplitude 0.5 in stereo, and in the centre of a 5.1
# file), and runs the system-audio capture's live tests against it. They play the sounds
# and load, choose and unload sinks of their own with paplay and pactl.
set -uo pipefail
binary="$1"
shift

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

sox -R -q -n -r 48000 -c 2 -e floating-point -b 32 "$work/tone.wav" synth 120 sine 997 vol 0.5 &&
    sox -R -q -n -r 48000 -c 1 -e floating-point -b 32 "$work/mono.wav" synth 60 sine 997 vol 0.5 &&
    sox -q "$work/mono.wav" "$work/centre.wav" remix 0 0 0 0 1 0 || { echo "FAIL: no test tones"; exit 1; }

ZIVU_LIVE_TONE="$work/tone.wav" ZIVU_LIVE_CENTRE_TONE="$work/centre.wav" "$binary" "$@"
