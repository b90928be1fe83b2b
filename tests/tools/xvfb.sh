# Sourced by the test scripts: start_xvfb starts a private Xvfb on a display number that
# Xvfb picks itself (so parallel tests never collide), exports DISPLAY and sets xvfb_pid;
# stop_xvfb ends it.
#
# Every program on these displays runs with the update check off, so no test reaches the
# network; a test that serves its own update host sets ZIVU_UPDATE_BASE after this.
export ZIVU_UPDATE_BASE=off

start_xvfb() {
    local fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    local number=""
    read -r -t 20 number <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$number" ]; then
        echo "FAIL: Xvfb did not start"
        return 1
    fi
    export DISPLAY=":$number"
    for _ in $(seq 300); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
    echo "FAIL: Xvfb does not answer"
    return 1
}

stop_xvfb() {
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
    xvfb_pid=
}
