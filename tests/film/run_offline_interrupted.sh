#!/usr/bin/env bash
# Offline renders of the real standalone binary that something happens to part-way, each
# once its film is really being written:
#   - stopped (SIGSTOP, as Ctrl-Z) for longer than the render waits for a stalled encoder,
#     then continued: the film is written whole, with status 0;
#   - killed (SIGKILL): nothing is left beside the older film, which stays as it was;
#   - its X server ends: one line "ZIVU offline: stopped before the film was complete (the
#     connection to the display was lost); ...", status 1, the older film as it was and
#     nothing left beside it;
#   - the folder of its film is renamed: one line naming the cause, status 1, and the renamed
#     folder holds what it held (no complete film without a name in it);
#   - its audio file is cut to nothing: one line "ZIVU offline: <file> changed while it was
#     being filmed; ...", status 1, no film.
# And the film's own files: part files that killed renders of the same film left beside it
# (a file system without unnamed files, or an older build) go with the next render, while
# one that a running render holds stays; two renders of one film at the same time both
# write it whole.
set -uo pipefail
app="$1"

here="$(dirname "$0")"
source "$here/film_tools.sh"
begin_offline_test
lost_xvfb=
trap '[ -n "$lost_xvfb" ] && kill "$lost_xvfb"; stop_xvfb; rm -rf "$work"' EXIT

for tool in ffprobe sox flock Xvfb xdpyinfo realpath; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done

sox -R -q -n -r 48000 -c 2 -b 16 "$work/long.wav" synth 60 pinknoise vol 0.5 || { echo "FAIL: no long signal"; exit 1; }
cp "$work/long.wav" "$work/cut.wav"
head -c 5000 /dev/urandom >"$work/older.mp4"
older_sum=$(md5sum <"$work/older.mp4")
mkdir -p "$work/films"
cp "$work/older.mp4" "$work/films/film.mp4"

# A display of its own for the render whose X server ends.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
lost_xvfb=$!
lost_display=""
read -r -t 20 lost_display <"$fifo" || true
rm -f "$fifo"
[ -n "$lost_display" ] || { echo "FAIL: the second Xvfb did not start"; exit 1; }
for _ in $(seq 300); do DISPLAY=":$lost_display" xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

small="ZIVU_FILM=3 ZIVU_SCALE=0.25"
# name | folder of the film | environment
renders=(
    "stopped|$work|ZIVU_AUDITION=$work/long.wav ZIVU_OUT=$work/stopped.mp4 ZIVU_DUR=10 ZIVU_FILM=1"
    "killed|$work|ZIVU_AUDITION=$work/long.wav ZIVU_OUT=$work/killed.mp4 ZIVU_DUR=60 $small"
    "display-lost|$work|ZIVU_AUDITION=$work/long.wav ZIVU_OUT=$work/display-lost.mp4 ZIVU_DUR=60 DISPLAY=:$lost_display $small"
    "folder-renamed|$work/films|ZIVU_AUDITION=$work/long.wav ZIVU_OUT=$work/films/film.mp4 ZIVU_DUR=60 $small"
    "audio-cut|$work|ZIVU_AUDITION=$work/cut.wav ZIVU_OUT=$work/audio-cut.mp4 ZIVU_DUR=60 $small"
)
for name in killed display-lost; do cp "$work/older.mp4" "$work/$name.mp4"; done
for row in "${renders[@]}"; do
    IFS='|' read -r name folder environment <<<"$row"
    # The stopped render's limit leaves room for the time it spends stopped.
    limit=90
    [ "$name" = stopped ] && limit=180
    # shellcheck disable=SC2086 # the environment column is a list of words
    render_limit=$limit render_offline "$name" $environment
done
# Stopped for longer than the 30 s the render waits for an encoder that takes no frame, while
# the others are dealt with.
(
    wait_for_growing stopped "$work" || exit 1
    signal_render stopped STOP
    sleep 32
    signal_render stopped CONT
) &
stopper=$!
for row in "${renders[@]}"; do
    IFS='|' read -r name folder environment <<<"$row"
    [ "$name" = stopped ] && continue
    wait_for_growing "$name" "$folder" || { fail "$name: the film was never being written"; continue; }
    case "$name" in
        killed) signal_render "$name" KILL ;;
        display-lost) kill "$lost_xvfb" && lost_xvfb= ;;
        folder-renamed) mv "$work/films" "$work/films, renamed" ;;
        audio-cut) : >"$work/cut.wav" ;;
    esac
done
wait "$stopper" || fail "stopped: the film was never being written"

# Part files of the film "stale.mp4": one left by a render that was killed, one that a
# render still writing holds (locked with flock, as the program does; here the lock is this
# script's own, on a descriptor it keeps open until the end).
head -c 3000 /dev/urandom >"$work/stale.mp4.part-0badf00d"
head -c 3000 /dev/urandom >"$work/stale.mp4.part-00c0ffee"
exec {held}<"$work/stale.mp4.part-00c0ffee"
flock -x "$held" || { echo "FAIL: could not lock a part file"; exit 1; }
render_offline stale ZIVU_AUDITION="$work/long.wav" ZIVU_OUT="$work/stale.mp4" ZIVU_DUR=2 $small
# Two renders of one film at the same time.
render_offline twice-1 ZIVU_AUDITION="$work/long.wav" ZIVU_OUT="$work/twice.mp4" ZIVU_DUR=3 $small
render_offline twice-2 ZIVU_AUDITION="$work/long.wav" ZIVU_OUT="$work/twice.mp4" ZIVU_DUR=3 $small
wait_renders

# ended NAME STATUS LINE: the render ended by itself with STATUS and LINE as its only own line.
ended() {
    local status own
    status=$(cat "$work/$1.rc")
    own=$(own_lines "$work/$1.err")
    [ "$status" = "$2" ] || { fail "$1: exit status $status (expected $2); own lines: $own"; return 1; }
    [ "$own" = "$3" ] || { fail "$1: own lines on stderr were: $own"; return 1; }
}
# leftovers FOLDER NAME...: what is in FOLDER besides the names given.
leftovers() {
    local folder="$1"
    shift
    find "$folder" -mindepth 1 -maxdepth 1 -printf '%f\n' | grep -v -x -F "$(printf '%s\n' "$@")"
}
allowed=(long.wav cut.wav older.mp4 "films, renamed" stale.mp4 stale.mp4.part-00c0ffee twice.mp4 stopped.mp4 killed.mp4
    display-lost.mp4)
for name in stopped killed display-lost folder-renamed audio-cut stale twice-1 twice-2; do
    allowed+=("home-$name" "$name.out" "$name.err" "$name.rc" "$name.pid")
done

# must COMMAND... -- TEXT: fails with TEXT unless the command succeeds.
must() {
    local words=() text
    while [ "$1" != -- ]; do words+=("$1"); shift; done
    text="$2"
    "${words[@]}" || { fail "$text"; return 1; }
}
same_as_older() { [ "$(md5sum <"$1")" = "$older_sum" ]; }

ended stopped 0 "ZIVU offline: wrote $work/stopped.mp4" &&
    frames=$(counted_frames "$work/stopped.mp4") &&
    must [ "$frames" = 300 ] -- "stopped: $frames frames, not the 300 of 10 s at 30 fps" &&
    echo "ok: stopped for 32 s part-way, the render went on and wrote all $frames frames"

status=$(cat "$work/killed.rc")
must [ "$status" = 137 ] -- "killed: exit status $status (expected 137, SIGKILL)" &&
    must same_as_older "$work/killed.mp4" -- "killed: the older film was changed" &&
    echo "ok: killed part-way, status $status, the older film as it was"

ended display-lost 1 "ZIVU offline: stopped before the film was complete (the connection to the display was lost); nothing was written to $work/display-lost.mp4" &&
    must same_as_older "$work/display-lost.mp4" -- "display-lost: the older film was changed" &&
    echo "ok: the display went away part-way: one line, status 1, the older film as it was"

renamed="$work/films, renamed"
ended folder-renamed 1 "ZIVU offline: could not finish the file (0xFFFFFFFE: No such file or directory): $work/films/film.mp4" &&
    must [ "$(ls -A "$renamed")" = film.mp4 ] -- "folder-renamed: the renamed folder holds $(ls -A "$renamed")" &&
    must same_as_older "$renamed/film.mp4" -- "folder-renamed: the older film was changed" &&
    must [ ! -e "$work/films" ] -- "folder-renamed: the folder was made again" &&
    echo "ok: the film's folder was renamed part-way: one line, status 1, nothing added to the folder"

ended audio-cut 1 "ZIVU offline: $work/cut.wav changed while it was being filmed; nothing was written to $work/audio-cut.mp4" &&
    must [ ! -e "$work/audio-cut.mp4" ] -- "audio-cut: a film was written" &&
    echo "ok: the audio file was cut to nothing part-way: one line, status 1, no film"

ended stale 0 "ZIVU offline: wrote $work/stale.mp4" &&
    must [ ! -e "$work/stale.mp4.part-0badf00d" ] -- "stale: the part file of a killed render is still there" &&
    must [ -e "$work/stale.mp4.part-00c0ffee" ] -- "stale: the part file of a running render was removed" &&
    echo "ok: the next render of a film removed its abandoned part file and kept the one still held"

ended twice-1 0 "ZIVU offline: wrote $work/twice.mp4" && ended twice-2 0 "ZIVU offline: wrote $work/twice.mp4" &&
    frames=$(counted_frames "$work/twice.mp4") &&
    must [ "$frames" = 90 ] -- "twice: $frames frames, not the 90 of 3 s at 30 fps" &&
    echo "ok: two renders of one film at the same time both wrote it whole"

left=$(leftovers "$work" "${allowed[@]}" | tr '\n' ' ')
must [ -z "$left" ] -- "left behind: $left" && echo "ok: nothing left behind"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "every interrupted render ended cleanly"
