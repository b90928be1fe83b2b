#!/usr/bin/env bash
# Runs the canvas frame-time benchmark on a private Xvfb display (Mesa's software renderer)
# and prints its table. Usage: run_frame_bench.sh path/to/zivu_frame_bench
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

source "$(dirname "$0")/../../tests/tools/xvfb.sh"
start_xvfb || exit 1
"$binary" "$@"
