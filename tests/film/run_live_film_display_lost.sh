#!/usr/bin/env bash
# A timed live film (ZIVU_FILM=2) of the real standalone binary under Xvfb, its audio from a
# private PulseAudio daemon playing a tone, whose X server ends while the film records (once
# its file has grown to some seconds of film). The application then ends by itself with
# status 1 and one line of its own on its standard error: "ZIVU: the connection to the
# display was lost; the film so far is kept in <film>", and that film is in the film folder,
# complete and playable: H.264 video and AAC audio that ffprobe reads to their ends.
set -uo pipefail
app="$1"

here="$(dirname "$0")"
source "$here/../tools/app_script.sh"
source "$here/film_tools.sh"
fail() { echo "FAIL: $*"; exit 1; }
start_xvfb || exit 1
start_pulse "$work/pulse" || exit 1
sox -R -q -n -r 48000 -c 2 -b 16 "$work/tone.wav" synth 60 sine 1000 vol 0.25 || { echo "FAIL: no tone"; exit 1; }

home="$work/home" films="$work/my films"
mkdir -p "$work/tmp"
film_folder_prefs "$home" "$films"
noting_xdg_open "$work/bin" "$work/xdg-open.log"
input_only_audio "$home"

paplay --device=zivu_signal "$work/tone.wav" &
player_pid=$!
# Above ordinary work, as in the other live film tests, so that a busy machine leaves the
# film its frames and its audio.
nice -n -15 env -u XDG_CONFIG_HOME HOME="$home" TMPDIR="$work/tmp" PATH="$work/bin:$PATH" ZIVU_FILM=2 \
    ZIVU_TILES=1,100,102,19 "$app" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!

# The film starts 2.5 s after the window opens and would stop 10 s later: the display goes
# once the film has grown past a few seconds' worth.
grown=""
for _ in $(seq 1200); do
    kill -0 "$app_pid" 2>/dev/null || fail "the application ended before the display went away"
    size=$(film_being_written "$app_pid" "$films")
    if [ -n "$size" ] && [ "$size" -ge 400000 ]; then
        grown=$size
        break
    fi
    sleep 0.1
done
[ -n "$grown" ] || fail "no film grew to 400 kB within two minutes"
kill "$xvfb_pid"
xvfb_pid=

for _ in $(seq 600); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "still running a minute after its display went away"
wait "$app_pid"
status=$?
app_pid=
own=$(own_lines "$work/app.err")
[ "$status" -eq 1 ] || fail "exit status $status after the display went away (expected 1); own lines: $own"

made=("$films"/*)
[ "${#made[@]}" -eq 1 ] && [ -f "${made[0]}" ] || fail "the film folder holds: ${made[*]}; own lines: $own"
film="${made[0]}"
expected="ZIVU: the connection to the display was lost; the film so far is kept in $film"
[ "$own" = "$expected" ] || fail "own lines on stderr were: $own"

got="$(stream_field "$film" v:0 codec_name) $(stream_field "$film" a:0 codec_name)"
[ "$got" = "h264 aac" ] || fail "streams are '$got', expected 'h264 aac'"
video=$(stream_field "$film" v:0 duration)
audio=$(stream_field "$film" a:0 duration)
frames=$(counted_frames "$film")
above "$video" 0.3 && above "$audio" 0.3 && [ "${frames:-0}" -ge 10 ] ||
    fail "the kept film has $frames frames in $video s of video and $audio s of audio"
ffmpeg -v error -xerror -i "$film" -f null - 2>"$work/decode.err" ||
    fail "the kept film does not decode to its end: $(head -3 "$work/decode.err")"
end_line=$(grep "END" "$work/tmp/ZIVU/zivufilm.log" 2>/dev/null)
[ -n "$end_line" ] || fail "the film log has no END line: $(tail -3 "$work/tmp/ZIVU/zivufilm.log" 2>/dev/null)"
echo "ok: display gone mid-film ($grown bytes written): status 1, one line, $(basename "$film") kept:" \
    "$got, $frames frames in $video s, audio $audio s"
