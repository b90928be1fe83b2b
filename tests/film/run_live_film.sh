#!/usr/bin/env bash
# A timed live film (ZIVU_FILM=2) of the real standalone binary under Xvfb, its audio device
# on a private PulseAudio daemon whose default source hears a 1 kHz tone at -15.05 dBFS RMS,
# its film folder set by "filmDir" in a prepared prefs.xml (a folder that does not exist
# yet, with a space in its name). Once the film is announced:
#   - the folder holds one film "ZIVU <date> <time>.mp4" of about ten seconds, 1080 x 1080,
#     H.264 High with AAC audio;
#   - the film's audio carries the tone at its level (within 1 dB) and lasts as long as its
#     video (up to the frame interval in which the stop came, and one AAC frame), and the
#     film log's END line reports no dropped audio;
#   - the film was announced as saved: xdg-open (a recording stand-in first on PATH) was
#     asked to show the film folder;
# then the window's close button ends the application with status 0.
#
# The application's saved audio set-up (its settings file, as its audio settings dialog
# writes it) records from the default device and plays to none: a live film records what
# the device hears, and the standalone application silences its output anyway. With an
# output device as well, the framework's ALSA thread waits up to 2 s for the output after
# an underrun on PulseAudio's ALSA plug-in whenever the machine is busy, and the input of
# that wait is lost before it reaches the program (films of 10 s came out with 1.4 to 6 s
# of audio on a loaded machine; with input alone the device kept time with the clock).
set -uo pipefail
app="$1"
close_window="$2"

here="$(dirname "$0")"
source "$here/../tools/app_script.sh"
# After the start: film_tools' fail counts a failure and goes on; film_run says how the run went.
source "$here/film_tools.sh"
start_xvfb || exit 1
"$close_window" --atoms
start_pulse "$work/pulse" || exit 1

tone_db=-15.05 # 20 log10(0.25 / sqrt 2)
sox -R -q -n -r 48000 -c 2 -b 16 "$work/tone.wav" synth 40 sine 1000 vol 0.25 || { echo "FAIL: no tone"; exit 1; }

# film_run DIR: the whole run in DIR; prints "ok: ..." lines, or the reason and returns 1.
film_run() {
    local dir="$1" home="$1/home" films="$1/my films"
    mkdir -p "$dir/tmp"
    film_folder_prefs "$home" "$films"
    noting_xdg_open "$dir/bin" "$dir/xdg-open.log"
    input_only_audio "$home"

    # The tone plays before the application starts, so its device hears it from the start.
    paplay --device=zivu_signal "$work/tone.wav" &
    player_pid=$!
    sleep 0.5
    # A live film is real-time work: like a musician's audio programs it runs above ordinary
    # work (nice -15, as root), so that a machine busy on every core leaves it its frames and
    # its audio.
    nice -n -15 env -u XDG_CONFIG_HOME HOME="$home" TMPDIR="$dir/tmp" PATH="$dir/bin:$PATH" ZIVU_FILM=2 \
        ZIVU_TILES=1,100,102,19 "$app" >"$dir/app.out" 2>"$dir/app.err" &
    app_pid=$!

    # The film starts 2.5 s after the window opens and stops 10 s later; then it is finalised.
    film_announced "$dir/xdg-open.log" "$films" || return 1
    local announced
    announced=$(cat "$dir/xdg-open.log")
    [ "$announced" = "$films" ] || { echo "xdg-open was asked for '$announced', not the film folder '$films'"; return 1; }

    local made=("$films"/*)
    [ "${#made[@]}" -eq 1 ] && [ -f "${made[0]}" ] || { echo "the film folder holds: ${made[*]}"; return 1; }
    local film="${made[0]}" got video audio frames rate gap rms end_line
    [[ "$(basename "$film")" =~ ^ZIVU\ [0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9]{2}\.[0-9]{2}\.[0-9]{2}\.mp4$ ]] ||
        { echo "the film is named '$(basename "$film")'"; return 1; }

    got="$(stream_field "$film" v:0 codec_name) $(stream_field "$film" v:0 profile) $(stream_field "$film" a:0 codec_name)"
    [ "$got" = "h264 High aac" ] || { echo "streams are '$got', expected 'h264 High aac'"; return 1; }
    got="$(stream_field "$film" v:0 width)x$(stream_field "$film" v:0 height)"
    [ "$got" = 1080x1080 ] || { echo "size $got, expected 1080x1080"; return 1; }

    video=$(stream_field "$film" v:0 duration)
    audio=$(stream_field "$film" a:0 duration)
    rate=$(stream_field "$film" a:0 sample_rate)
    frames=$(counted_frames "$film")
    # The render thread takes the stop on its next frame, so the picture ends up to one
    # frame interval before the stop (intervals grow on a busy machine) and the sound runs
    # on to the stop itself: at most the longest interval and one AAC frame longer than
    # the picture, and never shorter than it by more than one AAC frame and a 60th.
    gap=$(largest_frame_interval "$film")
    within "$video" 10 "$(awk -v g="$gap" 'BEGIN { print 0.5 + g }')" ||
        { echo "the film lasts $video s, expected about ten seconds (longest frame interval $gap s)"; return 1; }
    awk -v a="$audio" -v v="$video" -v g="$gap" -v r="$rate" \
        'BEGIN { aac = 1024 / r; exit !(a != "" && a >= v - aac - 1 / 60 && a <= v + g + aac) }' ||
        { echo "its audio lasts $audio s and its video $video s ($frames frames, longest interval $gap s)"; return 1; }

    # Away from the edges, where the encoder's priming and the last block lie.
    rms=$(ffmpeg -nostats -hide_banner -ss 1 -t 8 -i "$film" -vn -af astats=measure_perchannel=none -f null - 2>&1 |
        awk '! done && /RMS level dB/ { print $NF; done = 1 }')
    within "$rms" "$tone_db" 1 || { echo "the tone's level in the film is $rms dB RMS, $tone_db was played"; return 1; }

    # Under Xvfb the renderer is Mesa's software one: players of the program's own draw the
    # film's pictures and finish them on the CPU, and the log says so.
    first_line=$(sed -n 1p "$dir/tmp/ZIVU/zivufilm.log" 2>/dev/null)
    [[ "$first_line" == *"pictures finished on the CPU"* ]] || { echo "the film log's first line: '$first_line'"; return 1; }
    end_line=$(grep "END" "$dir/tmp/ZIVU/zivufilm.log" 2>/dev/null)
    [[ "$end_line" == *"audio dropped 0 fr"* ]] || { echo "the film log's END line: '$end_line'"; return 1; }
    echo "ok: $(basename "$film"): $got, $frames frames in $video s, audio $audio s at $rms dB RMS, announced"

    # Quit as a user does, through the window's close button.
    local status
    close_until_ended "$close_window" "$app_pid" || { echo "still running a minute after its window was closed"; return 1; }
    wait "$app_pid"
    status=$?
    app_pid=
    [ "$status" -eq 0 ] || { echo "exit status $status after the window was closed"; return 1; }
    grep -q 'audioOutputDeviceName=""' "$home/.config/ZIVU.settings" ||
        { echo "the audio set-up it saved has an output device: $(grep -o 'DEVICESETUP[^/]*' "$home/.config/ZIVU.settings")"; return 1; }
    echo "ok: quit cleanly, recording from the input alone"
}

if film_run "$work/run"; then
    exit 0
fi
echo "FAIL: see above"
own_lines "$work/run/app.err" | tail -5
grep -E "END|gap" "$work/run/tmp/ZIVU/zivufilm.log" 2>/dev/null
exit 1
