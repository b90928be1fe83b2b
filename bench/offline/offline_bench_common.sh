# Sourced by the offline benchmarks: a private work folder and Xvfb display, both gone when
# the script exits, and the music the side-by-side benchmarks render.

source "$(dirname "${BASH_SOURCE[0]}")/../../tests/tools/xvfb.sh"

# open_bench_workspace: sets work to a new folder with home/ and tmp/ in it, starts Xvfb
# and removes both on exit. Fails when the display does not start.
open_bench_workspace() {
    work=$(mktemp -d)
    trap 'stop_xvfb; rm -rf "$work"' EXIT
    start_xvfb || return 1
    mkdir -p "$work/home" "$work/tmp"
}

# make_music SECONDS FILE: a piece of its own, a kick on every beat at 120 bpm and a chord
# over noise, SECONDS + 1 long (48 kHz stereo, peaks at -3 dBFS).
make_music() {
    local seconds="$1" file="$2"
    sox -q -V1 -n -r 48000 -c 2 -b 16 "$work/kick.wav" synth 0.5 sine 60-40 vol 0.7 fade 0 0.5 0.3 \
        repeat "$((2 * seconds + 1))" &&
        sox -q -V1 -n -r 48000 -c 2 -b 16 "$work/pad.wav" synth "$((seconds + 1))" sine 110 sine 220 sine 330 \
            sine 440 pinknoise vol 0.12 tremolo 0.5 60 &&
        sox -q -V1 -m "$work/kick.wav" "$work/pad.wav" "$file" trim 0 "$((seconds + 1))" norm -3
}
