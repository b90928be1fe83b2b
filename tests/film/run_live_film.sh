#!/usr/bin/env bash
# A timed live film (ZIVU_FILM=2) of the real standalone binary under Xvfb, its audio device
# on a private PulseAudio daemon whose default source hears a 1 kHz tone at -15.05 dBFS RMS,
# its film folder set by "filmDir" in a prepared prefs.xml (a folder that does not exist
# yet, with a space in its name). Once the film is announced:
#   - the folder holds one film "ZIVU <date> <time>.mp4" of about ten seconds, 1080 x 1080,
#     H.264 High with AAC audio;
#   - the film's audio carries the tone at its level (within 1 dB), its picture and its
#     sound end within a frame (a 60th) of each other, and the film log's END line reports
#     no dropped audio;
#   - the film was announced as saved: xdg-open (a recording stand-in first on PATH) was
#     asked to show the film folder;
# then the window's close button ends the application with status 0.
#
# Then a second timed film (ZIVU_FILM=3, 1920 x 1080) into a folder on a file system of
# 768 kB (a tmpfs the test mounts: it runs as root; the case is skipped, and says so, where
# mounting is not allowed), which fills up a few seconds into the film:
#   - the film ends at the disk's first refusal, before its stop: the film log says that
#     room was refused and that the film was finalized, ended early for want of room, with
#     no refused write;
#   - what came before is kept and announced: one film in the folder, H.264 with AAC, of
#     more than a second and less than the ten asked for, that ffmpeg decodes without an
#     error, its picture and sound ending within a frame of each other.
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
# The small file system of the full-disk case goes before the work folder does.
mounted_disk=
trap '[ -n "$mounted_disk" ] && umount -l "$mounted_disk"; end_app_script' EXIT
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
    frames=$(counted_frames "$film")
    gap=$(largest_frame_interval "$film")
    within "$video" 10 "$(awk -v g="$gap" 'BEGIN { print 0.5 + g }')" ||
        { echo "the film lasts $video s, expected about ten seconds (longest frame interval $gap s)"; return 1; }
    ends_together "$film" || return 1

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

# full_disk_run DIR: the film into a folder on a small file system in DIR; prints "ok: ..."
# lines, or the reason and returns 1 (2 when no file system could be mounted).
full_disk_run() {
    local dir="$1" home="$1/home" disk="$1/small disk"
    mkdir -p "$dir/tmp" "$disk"
    mount -t tmpfs -o size=3m tmpfs "$disk" || return 2
    mounted_disk="$disk"
    film_folder_prefs "$home" "$disk"
    noting_xdg_open "$dir/bin" "$dir/xdg-open.log"
    input_only_audio "$home"

    paplay --device=zivu_signal "$work/tone.wav" &
    player_pid=$!
    sleep 0.5
    nice -n -15 env -u XDG_CONFIG_HOME HOME="$home" TMPDIR="$dir/tmp" PATH="$dir/bin:$PATH" ZIVU_FILM=3 \
        ZIVU_TILES=1,100,102,19 "$app" >"$dir/app.out" 2>"$dir/app.err" &
    app_pid=$!
    film_announced "$dir/xdg-open.log" "$disk" || return 1

    local log="$dir/tmp/ZIVU/zivufilm.log" made film video
    grep -q "room refused 0xFFFFFFE4" "$log" || { echo "the film log tells of no room refused: $(cat "$log")"; return 1; }
    grep -qx '\[ *[0-9.]*\] finalized: ended early, no room for more of the film (0xFFFFFFE4: No space left on device)' \
        "$log" || { echo "the film was not finalized as ended early: $(tail -3 "$log")"; return 1; }
    grep -q "END .* write fails 0," "$log" || { echo "the film had writes refused: $(grep END "$log")"; return 1; }
    made=("$disk"/*)
    [ "${#made[@]}" -eq 1 ] && [ -f "${made[0]}" ] || { echo "the small disk holds: ${made[*]}"; return 1; }
    film="${made[0]}"
    [ "$(stream_field "$film" v:0 codec_name) $(stream_field "$film" a:0 codec_name)" = "h264 aac" ] ||
        { echo "the kept film's streams: $(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$film")"; return 1; }
    video=$(stream_field "$film" v:0 duration)
    above "$video" 1 && above 10 "$video" || { echo "the kept film lasts $video s"; return 1; }
    local errors
    errors=$(ffmpeg -v error -i "$film" -fps_mode passthrough -enc_time_base -1 -f null - 2>&1)
    [ -z "$errors" ] || { echo "the kept film does not decode cleanly: $(sed -n 1,3p <<<"$errors")"; return 1; }
    ends_together "$film" || return 1
    echo "ok: the disk filled $video s into the film: it ended there, kept, announced and playable"
    echo "ok: $(grep -m1 "room refused" "$log" | cut -c11-)"
}

# ends_together FILM: the picture and the sound end (where each stream's presentation ends)
# within a frame, a 60th, and a millisecond for the times' rounding.
ends_together() {
    local video_end audio_end
    video_end=$(awk -v s="$(stream_field "$1" v:0 start_time)" -v d="$(stream_field "$1" v:0 duration)" \
        'BEGIN { print s + d }')
    audio_end=$(awk -v s="$(stream_field "$1" a:0 start_time)" -v d="$(stream_field "$1" a:0 duration)" \
        'BEGIN { print s + d }')
    within "$video_end" "$audio_end" 0.0177 ||
        { echo "the picture ends at $video_end s and the sound at $audio_end s: more than a frame apart"; return 1; }
    echo "ok: the picture ends at $video_end s, the sound at $audio_end s"
}

status=0
if ! film_run "$work/run"; then
    echo "FAIL: see above"
    own_lines "$work/run/app.err" | tail -5
    grep -E "END|gap" "$work/run/tmp/ZIVU/zivufilm.log" 2>/dev/null
    status=1
fi
[ -n "${app_pid:-}" ] && kill -9 "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
[ -n "${player_pid:-}" ] && kill "$player_pid" 2>/dev/null
app_pid= player_pid=

echo "-- a full disk"
full_disk_run "$work/disk"
case $? in
    0) ;;
    2) echo "ok: skipped, a tmpfs cannot be mounted here (the test mounts one as root)" ;;
    *)
        echo "FAIL: full disk: see above"
        own_lines "$work/disk/app.err" | tail -5
        grep -E "END|room|finalize" "$work/disk/tmp/ZIVU/zivufilm.log" 2>/dev/null
        status=1
        ;;
esac
exit "$status"
