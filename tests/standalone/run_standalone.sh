#!/usr/bin/env bash
# The real standalone binary: without a display it says so and fails; under Xvfb, with
# no sound card, it opens its window, runs for a few seconds and quits cleanly when the
# window is closed, saving its settings.
set -uo pipefail
app="$1"
close_window="$2"

source "$(dirname "$0")/../tools/app_script.sh"

export HOME="$work/home"
mkdir -p "$HOME"
unset PULSE_SERVER

# 1. No display at all.
env -u DISPLAY "$app" >"$work/nodisplay.out" 2>"$work/nodisplay.err"
status=$?
[ "$status" -ne 0 ] || fail "started without a display"
[ "$status" -lt 128 ] || fail "crashed without a display (status $status)"
grep -q "display" "$work/nodisplay.err" || fail "no message about the display: $(cat "$work/nodisplay.err")"

# 2. Under Xvfb, with an ALSA configuration that has no devices at all.
start_xvfb || fail "no X display"
"$close_window" --atoms

echo "" > "$work/empty-alsa.conf"
for alsa in default empty; do
    # A muted input stored by an earlier run must not keep the input from the processor.
    mkdir -p "$HOME/.config"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="shouldMuteInput" val="1"/>\n</PROPERTIES>\n' \
        > "$HOME/.config/ZIVU.settings"
    if [ "$alsa" = empty ]; then export ALSA_CONFIG_PATH="$work/empty-alsa.conf"; fi
    "$app" >"$work/app.out" 2>"$work/app.err" &
    app_pid=$!
    for _ in $(seq 600); do xdotool search --name '^ZIVU$' >/dev/null 2>&1 && break; sleep 0.1; done
    xdotool search --name '^ZIVU$' >/dev/null 2>&1 || fail "no window ($alsa ALSA)"
    sleep 3
    kill -0 "$app_pid" 2>/dev/null || fail "the application ended on its own ($alsa ALSA)"

    close_until_ended "$close_window" "$app_pid" ||
        fail "still running a minute after its window was closed ($alsa ALSA)"
    wait "$app_pid"
    status=$?
    app_pid=
    [ "$status" -eq 0 ] || fail "exit status $status ($alsa ALSA)"
    grep -q 'filterState' "$HOME/.config/ZIVU.settings" || fail "the plug-in state was not saved"
    grep -q 'name="shouldMuteInput" val="0"' "$HOME/.config/ZIVU.settings" || fail "the input stayed muted"
    echo "ok: started, ran and quit cleanly ($alsa ALSA)"
done
