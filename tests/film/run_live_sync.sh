#!/usr/bin/env bash
# A live film keeps its sound and its picture together: the real standalone binary under
# Xvfb (Mesa's software renderer, so frame players draw the film's pictures some frames
# after the window recorded them) plays a file of loud tone bursts at irregular intervals
# (ZIVU_AUDITION) through a private PulseAudio daemon, with the oscilloscope alone on
# screen, and films ten seconds of it live (ZIVU_FILM=1, 1080 x 1920). In the film:
#   - each burst's time in the sound: the first sample above a quarter of full scale after
#     silence, from the decoded AAC stream placed at the stream's start time;
#   - each burst's picture: the first frame (by its own time stamp: the film has frames at
#     whatever pace the machine drew them) in which the oscilloscope's plot is brighter
#     than its flat line, and the frame before it;
# and then, over the bursts of the film's middle (past the players' start, before the end):
#   - each is seen within 0.2 s, and the plot lights up nowhere without a burst heard;
#   - no picture comes before its sound by more than two 60ths of a second, and the frame
#     before each picture was recorded at most two 60ths after the sound: the picture is in
#     the first frame drawn after the sound, give or take the audio's own lateness;
#   - the median, over the bursts, of the picture's lateness past the middle of the frame
#     interval in which the sound fell lies within a 60th of a second either way.
#
# The allowances. The meters see each 512-sample block (10.7 ms at 48 kHz) whole, when the
# audio thread processes it, while the film places the block's sound by the samples' count
# since its first block: a burst late in a block is shown up to a block before its time in
# the sound. The audio thread runs behind that count by the wait for its first block after
# the start and by its wake-ups: measured (with the program's audio calls logged) from
# 6 ms ahead to 22 ms behind, a run's median 1 to 11 ms behind. Two 60ths (33 ms) cover a
# block either way and that lateness. A sound at a random moment of a frame interval is
# shown at the interval's end, half an interval late on average, so the median of the
# lateness past the interval's middle is the audio's median lateness less half a block.
# Seen on this machine (8 cores), quiet: pictures 9 ms before to 31 ms after their sound
# (medians +4 to +16 ms), the frame before a picture at most 10 ms after the sound, the
# medians past the middles -6 to +7 ms (-5 to +11 ms on 1080 x 1080 films); loaded with
# 16 busy loops, frames up to 160 ms apart: pictures 6 ms before to 49 ms after their
# sound, the frame before at most 11 ms after it, the medians past the middles -4 to +3 ms.
# Pictures stamped when they are handed to the writer rather than when they were recorded
# (about two frames later at this size) came a median 33 to 52 ms past the middles, and
# stamps 50 ms late 54 ms past them with every burst's frame before it too late.
#
# The oscilloscope draws the newest samples as they are, with no smoothing and no decay: a
# burst lights its plot from the first frame that reads it until it has left the plot's
# window, and the flat line comes back at once (the level meter rises at once too, but its
# bars fall at 26 dB/s and glow, so bursts ride on the last one's decay; the "trace" visual
# spreads a burst's rise over two or three frames).
#
# The bursts are 120 ms long: the plot shows each for 140 ms (with its 20 ms window). A
# loaded machine can wait longer than that between frames: a burst with no frame surely
# inside it, or none surely in the silence before it, could not be filmed and is left out
# (and named); at least 12 must be checked. Their intervals (0.34 to 0.52 s, spread by the
# golden ratio) never repeat a pattern, so that a picture shifted by a whole interval
# cannot line up with the sound.
#
# Two runs, each checked so:
#   timed  - the timed film of ZIVU_FILM=1 (ten seconds, 1080 x 1920);
#   paused - a film started from the film menu (F, then "9:16  vertical"), the whole program
#            stopped (SIGSTOP, as Ctrl-Z or a computer asleep would) 8 s into it for 25 s,
#            longer than any buffer between the sound and the film (the audio device's and
#            the sound server's hold a second or two; the film's queue fills only while the
#            program runs), then continued (SIGCONT) and the film stopped with F 10 s later.
#            The film's time is its sound's: the stretch without sound is in neither the
#            picture nor the sound, the film log says that no sound came for that long, and
#            the bursts after the pause are checked as the others (at least 8 of them).
# In both, the picture and the sound end within a frame (a 60th) of each other.
#
# Usage: run_live_sync.sh path/to/Standalone/ZIVU [timed|paused] (both when not given;
# KEEP_FILM=path keeps the last film there).
set -uo pipefail
app="$1"

here="$(dirname "$0")"
source "$here/../tools/app_script.sh"
source "$here/film_tools.sh"
start_xvfb || exit 1
start_pulse "$work/pulse" || exit 1

# make_bursts FILE: about 41 s of 120 ms 1 kHz bursts at 0.9 of full scale (1 ms fades) after
# 0.5 s of silence, with 0.22 to 0.40 s of silence after each, stereo 48 kHz.
make_bursts() {
    local pieces="$work/pieces" i gap
    mkdir -p "$pieces"
    sox -n -r 48000 -c 2 -b 16 "$pieces/0000.wav" trim 0 0.5 || return 1
    for i in $(seq 1 95); do
        gap=$(awk -v i="$i" 'BEGIN { x = i * 0.6180339887; x -= int(x); printf "%.3f", 0.22 + 0.18 * x }')
        sox -n -r 48000 -c 2 -b 16 "$pieces/$(printf %04d "$i").wav" \
            synth "$burst" sine 1000 vol 0.9 fade h 0.001 "$burst" 0.001 pad 0 "$gap" || return 1
    done
    sox "$pieces"/*.wav "$1" || return 1
    rm -rf "$pieces"
}
burst=0.12
make_bursts "$work/bursts.wav" || { echo "FAIL: no test signal"; exit 1; }

# pause_mid_film DIR FILMS: starts a film from the film menu, stops the program 8 s into it
# for 25 s, continues it and stops the film 10 s later; says why not and returns 1.
pause_mid_film() {
    local films="$2"
    for _ in $(seq 600); do editor_area && break; sleep 0.1; done
    editor_area || { echo "no window"; return 1; }
    read -r ex ey ew eh <<<"$area"
    # Without a window manager the keyboard follows the pointer.
    xdotool mousemove $((ex + ew / 2)) $((ey + eh / 2))
    local started=0
    for _ in $(seq 20); do
        xdotool key f
        sleep 0.5
        xdotool key Down Return # "9:16  vertical"
        for _ in $(seq 50); do
            film_being_written "$app_pid" "$films" >/dev/null && { started=1; break; }
            sleep 0.1
        done
        [ "$started" -eq 1 ] && break
        xdotool key Escape
    done
    [ "$started" -eq 1 ] || { echo "no film started from the film menu"; return 1; }
    sleep 8
    kill -STOP "$app_pid"
    sleep 25
    kill -CONT "$app_pid"
    sleep 10
    xdotool key f
}

# sync_run DIR MODE: the film (timed or paused) and its checks in DIR; prints "ok: ..."
# lines, or the reason and returns 1.
sync_run() {
    local dir="$1" mode="$2" home="$1/home" films="$1/films" timed=()
    [ "$mode" = timed ] && timed=(ZIVU_FILM=1)
    mkdir -p "$dir/tmp"
    film_folder_prefs "$home" "$films"
    noting_xdg_open "$dir/bin" "$dir/xdg-open.log"
    # The device records the (silent) default source and plays to none: the file plays
    # through the program, and the device keeps its time (see run_live_film.sh).
    input_only_audio "$home"

    # Real-time work, above ordinary work as a musician runs it (see run_live_film.sh).
    nice -n -15 env -u XDG_CONFIG_HOME -u ZIVU_FILM HOME="$home" TMPDIR="$dir/tmp" PATH="$dir/bin:$PATH" \
        "${timed[@]}" ZIVU_AUDITION="$work/bursts.wav" ZIVU_TILES=109 ZIVU_LAYOUT=0 "$app" >"$dir/app.out" \
        2>"$work/app.err" &
    app_pid=$!

    [ "$mode" = paused ] && { pause_mid_film "$dir" "$films" || return 1; }
    film_announced "$dir/xdg-open.log" "$films" || return 1
    local log="$dir/tmp/ZIVU/zivufilm.log" paused_at=-1
    if [ "$mode" = paused ]; then
        # "no sound for S s after T s of sound": the pause, at T in the film.
        paused_at=$(sed -n 's/.*no sound for \([0-9.]*\) s after \([0-9.]*\) s of sound.*/\1 \2/p' "$log" |
            awk '! found && $1 >= 20 { print $2; found = 1 }')
        [ -n "$paused_at" ] || { echo "the film log tells of no stretch without sound: $(cat "$log")"; return 1; }
        echo "ok: the film log tells of the pause: $(grep -m1 "no sound for" "$log" | cut -c11-)"
    fi
    local made=("$films"/*.mp4)
    [ "${#made[@]}" -eq 1 ] && [ -f "${made[0]}" ] || { echo "the film folder holds: $(ls "$films")"; return 1; }
    local film="${made[0]}" audio_start rate
    [ -n "${KEEP_FILM:-}" ] && cp "$film" "$KEEP_FILM"

    # The plot's upper part, clear of its title and its flat line: the mean brightness of
    # each decoded frame, with the frame's time, in the order decoded.
    ffmpeg -v error -i "$film" -map 0:v:0 -an -fps_mode passthrough -enc_time_base -1 \
        -vf "crop=960:800:60:140,signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=$dir/frames.meta" \
        -f null - || { echo "could not decode the film's pictures"; return 1; }
    ffmpeg -v error -i "$film" -map 0:a:0 -vn -ac 1 -c:a pcm_s16le -f s16le "$dir/sound.raw" ||
        { echo "could not decode the film's sound"; return 1; }
    audio_start=$(stream_field "$film" a:0 start_time)
    rate=$(stream_field "$film" a:0 sample_rate)

    # Picture and sound end together: where each stream's presentation ends.
    local video_end audio_end
    video_end=$(awk -v s="$(stream_field "$film" v:0 start_time)" -v d="$(stream_field "$film" v:0 duration)" \
        'BEGIN { print s + d }')
    audio_end=$(awk -v s="$audio_start" -v d="$(stream_field "$film" a:0 duration)" 'BEGIN { print s + d }')
    within "$video_end" "$audio_end" 0.0177 ||
        { echo "the picture ends at $video_end s and the sound at $audio_end s: more than a frame apart"; return 1; }
    echo "ok: the picture ends at $video_end s, the sound at $audio_end s"

    /usr/bin/python3 - "$dir/frames.meta" "$dir/sound.raw" "$audio_start" "$rate" "$burst" "$paused_at" <<'PY'
import array, statistics, sys

meta, raw, audio_start, rate, burst = sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
paused_at = float(sys.argv[6])  # the film's time at which the program was stopped, -1 for none
frame = 1 / 60
shown = burst + 0.02  # the plot's window keeps a burst on screen 20 ms past its end

# The frames: "frame:N pts:P pts_time:T" lines, each followed by its YAVG line.
frames, when = [], None
for line in open(meta):
    if line.startswith("frame:"):
        when = float(line.split("pts_time:")[1].split()[0])
    elif "YAVG=" in line and when is not None:
        frames.append((when, float(line.split("=")[1])))
frames.sort()
if len(frames) < 100:
    print(f"only {len(frames)} frames in the film")
    sys.exit(1)

# The flat line's brightness is the median frame's (bursts are on screen a third of the
# time); a burst in the plot lifts it by tens, noise by hundredths.
flat = statistics.median(b for _, b in frames)
lit = flat + 0.4
onsets = [(frames[k - 1][0], frames[k][0]) for k in range(1, len(frames))
          if frames[k - 1][1] < lit <= frames[k][1]]

samples = array.array("h")
with open(raw, "rb") as f:
    samples.frombytes(f.read())
level, quiet = 0.25 * 32767, int(0.15 * rate)
heard, last = [], -quiet
for i, x in enumerate(samples):
    if x > level or -x > level:
        if i - last >= quiet:
            heard.append(audio_start + i / rate)
        last = i

# The middle: from a second after the first picture (the players start within it) to a
# quarter second before either stream ends.
begin = frames[0][0] + 1.0
end = min(frames[-1][0], audio_start + len(samples) / rate) - 0.25

def recorded(after, before):
    return any(after < t < before for t, _ in frames)

failures, rows, unfilmed = [], [], []
for n, s in enumerate(heard):
    if not begin <= s <= end:
        continue
    # Filmed: a frame surely showing the burst and one surely showing the silence before
    # it, whatever the audio's lateness.
    silence = heard[n - 1] + shown if n > 0 else s - 1.0
    if not recorded(s + 2 * frame, s + shown - 2 * frame) or not recorded(silence + 2 * frame, s - 2 * frame):
        unfilmed.append(s)
        continue
    before, seen = min(onsets, key=lambda o: abs(o[1] - s), default=(None, None))
    if seen is None or abs(seen - s) > 0.2:
        failures.append(f"the burst heard at {s:.4f} s is not seen within 0.2 s")
        continue
    rows.append((s, before, seen))
    if seen - s < -2 * frame:
        failures.append(f"the burst heard at {s:.4f} s is seen at {seen:.4f} s, {1000 * (s - seen):.1f} ms early")
    if before - s > 2 * frame:
        failures.append(f"the burst heard at {s:.4f} s is seen at {seen:.4f} s, but the frame before, at "
                        f"{before:.4f} s ({1000 * (before - s):+.1f} ms), does not show it")
for _, seen in onsets:
    if begin <= seen <= end and not any(abs(seen - s) <= 0.2 for s in heard):
        failures.append(f"the plot lights up at {seen:.4f} s with no burst heard there")
if len(rows) < 12:
    failures.append(f"only {len(rows)} bursts checked between {begin:.2f} and {end:.2f} s "
                    f"({len(unfilmed)} could not be filmed)")
after = [s for s, _, _ in rows if s > paused_at + 0.5]
if paused_at >= 0 and len(after) < 8:
    failures.append(f"only {len(after)} bursts checked after the pause at {paused_at:.2f} s")

offsets = [1000 * (seen - s) for s, _, seen in rows]
middles = [1000 * (seen - s - (seen - before) / 2) for s, before, seen in rows]
print("picture minus sound (ms):", " ".join(f"{o:+.1f}" for o in offsets))
if rows:
    middle = statistics.median(middles)
    print(f"past the middle of the frame interval (ms): median {middle:+.1f}")
    if abs(middle) > 1000 * frame:
        failures.append(f"the pictures come a median {middle:+.1f} ms past the middle of the frame interval "
                        f"in which their sound fell (at most {1000 * frame:.1f} ms either way)")
if failures:
    print("\n".join(failures))
    sys.exit(1)
gaps = [1000 * (b[0] - a[0]) for a, b in zip(frames, frames[1:]) if begin <= b[0] <= end]
print(f"ok: {len(rows)} bursts heard and seen between {begin:.2f} and {end:.2f} s of a film of "
      f"{len(frames)} frames (frames at most {max(gaps):.1f} ms apart)")
if unfilmed:
    print("ok: left out, the film having no frame surely inside them or the silence before them: bursts at",
          " ".join(f"{s:.3f}" for s in unfilmed), "s")
if paused_at >= 0:
    print(f"ok: {len(after)} of them after the pause at {paused_at:.2f} s of the film")
print(f"ok: pictures {min(offsets):+.1f} to {max(offsets):+.1f} ms after their sound, median "
      f"{statistics.median(offsets):+.1f} ms; the frame before each at most "
      f"{max(1000 * (before - s) for s, before, _ in rows):+.1f} ms after the sound; past the middle "
      f"of their frame interval a median {statistics.median(middles):+.1f} ms")
PY
}

status=0
for mode in ${2:-timed paused}; do
    echo "-- $mode"
    if ! sync_run "$work/$mode" "$mode"; then
        echo "FAIL: $mode: see above"
        own_lines "$work/app.err" | tail -5
        grep -E "END|no sound" "$work/$mode/tmp/ZIVU/zivufilm.log" 2>/dev/null
        status=1
    fi
    [ -n "${app_pid:-}" ] && kill -9 "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    app_pid=
done
exit "$status"
