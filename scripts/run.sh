#!/usr/bin/env bash
# Installs what is missing, builds, and starts the standalone application. On a machine
# without a display it renders a short demo film offline instead and says where it is.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
# The application and the plug-in (with the icons that installing them takes) only;
# scripts/test.sh builds the tests and benchmarks.
scripts/build.sh ZIVU_Standalone ZIVU_VST3 zivu_icons
app=build/ZIVU_artefacts/Release/Standalone/ZIVU

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$app" "$@"
fi

echo "No display: rendering a demo film offline instead." >&2
demo="$PWD/build/demo"
mkdir -p "$demo"
# A short piece of its own: a kick, a bass line and a chord over noise, ten seconds.
sox -q -V1 -n -r 48000 -c 2 -b 16 "$demo/kick.wav" synth 0.25 sine 60-40 vol 0.7 fade 0 0.25 0.2 repeat 39
sox -q -V1 -n -r 48000 -c 2 -b 16 "$demo/pad.wav" synth 10 sine 110 sine 220 sine 330 sine 440 pinknoise \
    vol 0.12 tremolo 0.5 60
sox -q -V1 -m "$demo/kick.wav" "$demo/pad.wav" "$demo/demo.wav" norm -3
ZIVU_OFFLINE=1 ZIVU_AUDITION="$demo/demo.wav" ZIVU_OUT="$demo/zivu-demo.mp4" ZIVU_DUR=8 ZIVU_FILM=2 \
ZIVU_SCALE=0.5 ZIVU_BPM=120 ZIVU_TILES=1,100,102,19 \
    xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$app" 2>&1 \
    | grep -E "^ZIVU" || true
if [ -s "$demo/zivu-demo.mp4" ]; then
    echo "The demo film is $demo/zivu-demo.mp4"
else
    echo "The demo film could not be made." >&2
    exit 1
fi
