# Sourced first by the scripts that drive the real standalone application. Gives a private
# work folder ($work); an ending, however the script ends, that kills the application
# ($app_pid) and the helpers a script started ($player_pid, $server_pid, $wm_pid), stops the
# private display and sound server and removes the folder; and `fail`, which ends the
# script with the failure and the end of the application's log.
tools="$(dirname "${BASH_SOURCE[0]}")"
source "$tools/xvfb.sh"
source "$tools/pulse.sh"
source "$tools/zivu_window.sh"
source "$tools/image_probe.sh"
source "$tools/film_home.sh"

work=$(mktemp -d)
end_app_script() {
    # Reaped here, so that the shell reports no killed job while the sound server stops.
    [ -n "${app_pid:-}" ] && kill -9 "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    local helper
    for helper in "${player_pid:-}" "${server_pid:-}" "${wm_pid:-}"; do
        [ -n "$helper" ] && kill "$helper" 2>/dev/null
    done
    stop_pulse
    stop_xvfb
    rm -rf "$work"
}
trap end_app_script EXIT

# app_log_tail: the last lines of the application's log, without the audio server's chatter.
app_log_tail() {
    [ -f "$work/app.err" ] && grep -iv jack "$work/app.err" | tail -20
}
fail() {
    echo "FAIL: $*"
    app_log_tail
    exit 1
}
