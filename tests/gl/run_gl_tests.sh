#!/usr/bin/env bash
# Runs the GL test program on a private Xvfb display (Mesa's software renderer).
set -uo pipefail
binary="$1"
shift

work=$(mktemp -d)
cleanup() {
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home"
mkdir -p "$HOME"

source "$(dirname "$0")/../tools/xvfb.sh"
start_xvfb || exit 1
"$binary" "$@"
