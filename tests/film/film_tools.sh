# Sourced by the offline film test scripts, which call begin_offline_test first. Expects
# app (the standalone binary). Renders go in the background so a script can start several
# at once; wait_renders waits for them (a plain wait would wait for Xvfb too).

source "$(dirname "${BASH_SOURCE[0]}")/../tools/xvfb.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../tools/film_in_progress.sh"

# A scratch folder (work) removed at exit, a failure count with fail, and a private display.
begin_offline_test() {
    work=$(mktemp -d)
    trap 'stop_xvfb; rm -rf "$work"' EXIT
    failures=0
    start_xvfb || exit 1
}
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The lines the audio back-ends print while they probe for a JACK server: not the
# program's own.
jack_probing='^(Cannot connect to server (socket err = No such file or directory|request channel)|jack server is not running or cannot be started|JackShmReadWritePtr::~JackShmReadWritePtr - Init not done for -1, skipping unlock)$'

# own_lines FILE: the lines of a captured standard error stream that the program wrote.
own_lines() {
    grep -v -E "$jack_probing" "$1" || true
}

# render_offline NAME VAR=VALUE...: an offline render with a fresh home folder and the
# given environment; its streams go to WORK/NAME.out and WORK/NAME.err and its exit status
# to WORK/NAME.rc (124 when it had not ended by itself after 90 s, or render_limit seconds
# when that is set). WORK/NAME.pid holds the pid of the time-out that runs it (the program
# is its child).
render_offline() {
    local name="$1"
    shift
    mkdir -p "$work/home-$name"
    (
        env -u PULSE_SERVER -u XDG_CONFIG_HOME HOME="$work/home-$name" TMPDIR="$work/home-$name" ZIVU_OFFLINE=1 "$@" \
            timeout -k 5 "${render_limit:-90}" "$app" >"$work/$name.out" 2>"$work/$name.err" &
        echo $! >"$work/$name.pid"
        wait $!
        echo $? >"$work/$name.rc"
    ) &
    render_pids+=($!)
}

# render_program NAME: the pid of the program of the render NAME (the time-out's child), or
# nothing while it has not started.
render_program() {
    [ -s "$work/$1.pid" ] && pgrep -P "$(cat "$work/$1.pid")" | sed -n 1p
}

# signal_render NAME SIGNAL: sends SIGNAL (INT, TERM, STOP, ...) to the program of the
# render NAME itself, as a terminal or a service manager would.
signal_render() {
    local program
    program=$(render_program "$1")
    [ -n "$program" ] && kill -s "$2" "$program"
}

# wait_for_growing NAME FOLDER: waits (up to 120 s) until the render NAME writes a film in
# FOLDER that has grown between two looks: a film really being written. 1 when it never does.
wait_for_growing() {
    local last=-1 size program
    for _ in $(seq 1200); do
        program=$(render_program "$1")
        size=$([ -n "$program" ] && film_being_written "$program" "$2")
        if [ -n "$size" ] && [ "$size" -gt 0 ] && [ "$last" -ge 0 ] && [ "$size" -gt "$last" ]; then
            return 0
        fi
        [ -n "$size" ] && last=$size
        sleep 0.1
    done
    return 1
}

# put_bytes FILE OFFSET BYTE...: overwrites bytes of FILE from OFFSET (a header field),
# each BYTE given as a number 0..255.
put_bytes() {
    local file="$1" offset="$2" escaped="" byte
    shift 2
    for byte in "$@"; do escaped+=$(printf '\\x%02x' "$byte"); done
    printf "$escaped" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}
# le32 N / be32 N: the four bytes of N, little- or big-endian, for put_bytes.
le32() { echo $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
be32() { echo $((($1 >> 24) & 255)) $((($1 >> 16) & 255)) $((($1 >> 8) & 255)) $(($1 & 255)); }

render_pids=()
wait_renders() {
    [ "${#render_pids[@]}" -eq 0 ] || wait "${render_pids[@]}"
    render_pids=()
}

# expect_written NAME PATH: the run NAME ended by itself with status 0 and its only own line
# is the report of PATH written; says why not and returns 1 otherwise.
expect_written() {
    local name="$1" path="$2" status own
    status=$(cat "$work/$name.rc")
    own=$(own_lines "$work/$name.err")
    if [ "$status" != 0 ]; then
        echo "$name: exit status $status (expected 0); own lines: $own"
        return 1
    fi
    if [ "$own" != "ZIVU offline: wrote $path" ]; then
        echo "$name: own lines on stderr were:"
        echo "$own"
        return 1
    fi
}

# stream_field FILE STREAM KEY: one field of a stream ("v:0", "a:0") as ffprobe reports it.
stream_field() {
    ffprobe -v error -select_streams "$2" -show_entries "stream=$3" -of default=nw=1:nk=1 "$1" 2>/dev/null | sed -n 1p
}

# counted_frames FILE: the video frames found by decoding the whole film.
counted_frames() {
    ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of default=nw=1:nk=1 "$1"
}

# largest_frame_interval FILE: the longest time (s) between two consecutive video frames.
largest_frame_interval() {
    ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 "$1" | sort -g |
        awk 'NR > 1 && $1 - last > most { most = $1 - last } { last = $1 } END { printf "%.6f\n", most + 0 }'
}

# frame_figures FILE FILTER THRESHOLD: the frame checker's line for the film's frames after
# the video filter FILTER (crop and so on), scaled to 160 x 90 grey.
frame_figures() {
    ffmpeg -v error -i "$1" -an -vf "$2,scale=160:90,format=gray" -f rawvideo - | "$frame_check" 160 90 "$3"
}

# figure LINE KEY: one value of a frame checker's line.
figure() {
    echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"
}

# integrated_loudness INPUT-OPTIONS...: ffmpeg's integrated loudness (LUFS) of the audio of
# the input the options give.
integrated_loudness() {
    ffmpeg -nostats -hide_banner "$@" -vn -af ebur128 -f null - 2>&1 |
        awk '/Integrated loudness/ { found = 1 } found && ! done && $1 == "I:" { print $2; done = 1 }'
}

# within A B TOLERANCE: |A - B| <= TOLERANCE for decimal numbers.
within() {
    awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(a != "" && b != "" && d <= t) }'
}

# above A B: A > B for decimal numbers.
above() {
    awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "" && b != "" && a + 0 > b + 0) }'
}

# music_like_signal FILE SECONDS: a stereo 48 kHz WAV of a kick every half second, a bass
# line, a chord and a little noise, the right channel a quieter chord and other noise, so
# that the stereo meters have something to show.
music_like_signal() {
    local kick bass chord
    kick='0.5*exp(-16*mod(t,0.5))*sin(2*PI*(50+80*exp(-30*mod(t,0.5)))*mod(t,0.5))'
    bass='0.12*sin(2*PI*(55+27.5*gte(mod(t,2),1))*t)'
    chord='0.08*sin(2*PI*220*t)+0.06*sin(2*PI*277*t)+0.05*sin(2*PI*330*t)+0.03*sin(2*PI*1760*t)+0.015*sin(2*PI*7040*t)'
    ffmpeg -v error -f lavfi \
        -i "aevalsrc='$kick+$bass+$chord+0.04*(2*random(0)-1)|$kick+$bass+0.6*($chord)+0.04*(2*random(1)-1)':s=48000:d=$2" \
        -c:a pcm_s16le "$1"
}
