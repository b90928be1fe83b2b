#!/usr/bin/env bash
# Runs the canvas frame-time benchmark on a private Xvfb display (Mesa's software renderer)
# and prints its table. Usage: run_frame_bench.sh path/to/zivu_frame_bench [folder for PNGs]
exec "$(dirname "$0")/../../tests/tools/run_gui_test.sh" "$@"
