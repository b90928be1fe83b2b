# Sourced by the scripts that drive the application on a desktop with a window manager.
# start_openbox: starts openbox on the private display ($wm_pid, its log in $work/wm.log,
# ended with the script) and waits (up to a minute) until it has taken the screen. 1 when
# it never does.
start_openbox() {
    openbox --sm-disable >"$work/wm.log" 2>&1 &
    wm_pid=$!
    local _
    for _ in $(seq 600); do
        # Captured whole, then matched: `xprop | grep -q` under pipefail fails when xprop
        # writes after grep has found its line and gone.
        [[ "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" == *"window id"* ]] && return 0
        sleep 0.1
    done
    return 1
}
