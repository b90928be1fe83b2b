#!/usr/bin/env bash
# Runs a GUI test program on a private Xvfb display, with a home and a configuration
# folder of its own, and without the variables that change the program's start-up.
# Arguments after the binary go to the program.
set -uo pipefail
binary="$1"
shift

work=$(mktemp -d)
cleanup() {
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
# No sound server: system audio cannot start.
export PULSE_SERVER="unix:$work/no-sound-server"
unset ZIVU_SOURCE ZIVU_TILES ZIVU_LAYOUT ZIVU_PALETTE ZIVU_AUDITION ZIVU_OFFLINE

source "$(dirname "$0")/xvfb.sh"
start_xvfb || exit 1
"$binary" "$@"
