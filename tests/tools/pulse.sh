# Sourced by the test scripts: start_pulse DIR starts a private PulseAudio daemon (no D-Bus,
# no sound card, state under DIR) with two null sinks: zivu_signal, whose monitor is the
# default source (what a program records), and zivu_out, the default sink (so a program's
# pass-through never feeds back into what it records). Clients reach it through the
# exported PULSE_SERVER, so ALSA's default device of any program started afterwards plays
# and records through it. stop_pulse ends the daemon by its pid. The daemon runs at a higher
# priority (nice -15, as root) than ordinary work, as a desktop's sound server does, so a
# machine busy on every core does not starve it.

start_pulse() {
    local dir="$1"
    pulse_dir="$dir"
    mkdir -p "$dir/run" "$dir/home"
    chmod 700 "$dir/run"
    PULSE_RUNTIME_PATH="$dir/run" XDG_RUNTIME_DIR="$dir/run" HOME="$dir/home" \
        nice -n -15 pulseaudio -D -n --exit-idle-time=-1 --log-target=stderr --log-level=error \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/run/native" \
        --load="module-null-sink sink_name=zivu_signal rate=48000 channels=2" \
        --load="module-null-sink sink_name=zivu_out rate=48000 channels=2" || {
        echo "FAIL: PulseAudio did not start"
        return 1
    }
    export PULSE_SERVER="unix:$dir/run/native"
    for _ in $(seq 300); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
    pactl set-default-sink zivu_out && pactl set-default-source zivu_signal.monitor || {
        echo "FAIL: PulseAudio does not answer"
        return 1
    }
}

# The daemon makes its runtime folder anew as it shuts down: stop_pulse waits (up to 5 s) for
# it to end, so that a caller removing the folder afterwards finds nothing written into it.
stop_pulse() {
    local server=""
    [ -n "${pulse_dir:-}" ] && [ -f "$pulse_dir/run/pid" ] && server=$(cat "$pulse_dir/run/pid")
    if [ -n "$server" ] && kill "$server" 2>/dev/null; then
        for _ in $(seq 100); do
            kill -0 "$server" 2>/dev/null || break
            sleep 0.05
        done
    fi
    pulse_dir=
    unset PULSE_SERVER
}
