#!/usr/bin/env bash
# Starts a private PulseAudio daemon with two null sinks, plays a tone into the default
# source and runs the live-audio test program against it.
set -euo pipefail
binary="$1"

work=$(mktemp -d)
export PULSE_RUNTIME_PATH="$work/run" XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
mkdir -p "$PULSE_RUNTIME_PATH" "$HOME"
chmod 700 "$PULSE_RUNTIME_PATH"

cleanup() {
    [ -n "${player_pid:-}" ] && kill "$player_pid" 2>/dev/null || true
    pulseaudio --kill 2>/dev/null || true
    [ -f "$PULSE_RUNTIME_PATH/pid" ] && kill "$(cat "$PULSE_RUNTIME_PATH/pid" 2>/dev/null)" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The tone goes to one sink whose monitor is the default source; the processor's
# output goes to another, so it cannot feed back into what is measured.
nice -n -15 pulseaudio -D -n --exit-idle-time=-1 --log-target=stderr --log-level=error \
    --load=module-native-protocol-unix \
    --load="module-null-sink sink_name=zivu_tone rate=48000 channels=2" \
    --load="module-null-sink sink_name=zivu_out rate=48000 channels=2"
for _ in $(seq 300); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink zivu_out
pactl set-default-source zivu_tone.monitor

# A 1 kHz sine at amplitude 0.25: RMS 20 log10(0.25 / sqrt 2) = -15.05 dBFS.
sox -R -q -n -r 48000 -c 2 -b 16 "$work/tone.wav" synth 30 sine 1000 vol 0.25
paplay --device=zivu_tone "$work/tone.wav" &
player_pid=$!
sleep 0.5

# Real-time work, above ordinary work as on a musician's machine (nice -15, as root).
ZIVU_LIVE_EXPECT_RMS_DB=-15.05 nice -n -15 ${ZIVU_LIVE_WRAPPER:-} "$binary"
