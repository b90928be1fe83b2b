#!/usr/bin/env bash
# The offline render of the real standalone binary as a batch tool, under Xvfb, each render
# with a time-out: a table of files and paths that a script around it meets, checked by the
# exit status, the one line the program writes on stderr and what is on disk afterwards.
#   - set-up failures (unreadable bytes, a cut M4A, missing ZIVU_OUT or ZIVU_AUDITION, the
#     film being the song itself, also through a symbolic link, a FIFO, a folder named x.wav,
#     ZIVU_START past the end) end by themselves with status 1 and one "ZIVU offline: ..."
#     line naming the cause; the song is untouched and no film or partial file is left;
#   - a film over an existing one replaces it when complete; on a full disk (a small tmpfs
#     mounted for the test: it must be root) the render fails with status 1 at the first
#     write the disk refuses (its film log ends there, not at the end of the film), the old
#     film stays as it was and no partial file is left;
#   - a 0.2 s file gives a 0.2 s film, not 15 s of mostly silence, and says so: "wrote ...
#     (0.20 s of audio: the file ends there)";
#   - files whose headers promise what they do not hold: a WAV header at 1 Hz or 5 Hz is
#     refused (status 1, not a hang or a film without sound); a FLAC cut to 100 or 512
#     bytes and an AIFF cut where its samples begin hold no audio and are refused; a WAV
#     whose header claims 7-bit samples (which no reader decodes) is refused, not filmed as
#     silence; a WAV whose header claims twice its data and an AIFF declaring 2^32 - 1
#     frames are filmed for the 3 s they hold, and their result lines say so;
#   - a film name of 250 bytes (the file system takes up to 255) is written;
#   - a 5.1 file is filmed as its ITU-R BS.775 stereo downmix: within 0.5 LU of the loudness
#     of ffmpeg's own downmix (-ac 2, measured with its ebur128 filter), the centre heard;
#   - a 96 kHz file holding only a 30 kHz tone leaves nothing above -90 dBFS in the film, and
#     a 22.05 kHz file keeps its loudness within 0.1 LU (against SoX's resampling of it to
#     the film's rate, through the same AAC encoder).
set -uo pipefail
app="$1"

here="$(dirname "$0")"
source "$here/film_tools.sh"
begin_offline_test
disk="$work/disk"
trap 'mountpoint -q "$disk" && umount "$disk"; stop_xvfb; rm -rf "$work"' EXIT

for tool in ffmpeg ffprobe sox mount umount mountpoint; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done

# level FILE KEY: one overall figure of astats ("Peak level dB", "RMS level dB") of the audio.
level() {
    ffmpeg -nostats -hide_banner -i "$1" -vn -af "astats=measure_perchannel=0" -f null - 2>&1 |
        sed -n "s/.*\] $2: //p" | tail -1
}
# precise_loudness FILE: ffmpeg's integrated loudness (ebur128) to a thousandth of a LU.
precise_loudness() {
    ffmpeg -nostats -hide_banner -i "$1" -vn -af "ebur128=metadata=1,ametadata=print:key=lavfi.r128.I:file=-" -f null - \
        2>/dev/null | sed -n 's/^lavfi.r128.I=//p' | tail -1
}
checksum() { md5sum <"$1" | cut -d' ' -f1; }
part_files() { find "$1" -name '*.part-*' | wc -l; }

# ---- the files ----
sox -R -q -n -r 48000 -c 2 -b 16 "$work/song.wav" synth 3 pinknoise vol 0.5 || { echo "FAIL: no song"; exit 1; }
song_sum=$(checksum "$work/song.wav")
ln -s "$work/song.wav" "$work/song link.wav"
head -c 60000 /dev/urandom >"$work/noise.mp3"
ffmpeg -v error -i "$work/song.wav" -c:a aac -b:a 128k "$work/whole.m4a" || { echo "FAIL: no M4A"; exit 1; }
head -c $(($(stat -c %s "$work/whole.m4a") / 2)) "$work/whole.m4a" >"$work/cut.m4a"
mkfifo "$work/pipe.wav"
mkdir "$work/folder.wav"
sox -R -q -n -r 48000 -c 2 -b 16 "$work/short.wav" synth 0.2 sine 440 vol 0.5 || { echo "FAIL: no short file"; exit 1; }
# Headers that say what the data is not. The song's WAV header is the plain 44 bytes.
[ "$(dd if="$work/song.wav" bs=1 skip=36 count=4 status=none)" = data ] || { echo "FAIL: an unexpected WAV header"; exit 1; }
song_data=$(($(stat -c %s "$work/song.wav") - 44))
for rate in 1 5; do
    cp "$work/song.wav" "$work/rate-$rate.wav"
    put_bytes "$work/rate-$rate.wav" 24 $(le32 $rate) $(le32 $((rate * 4)))
done
cp "$work/song.wav" "$work/seven-bits.wav"
put_bytes "$work/seven-bits.wav" 34 7 0
cp "$work/song.wav" "$work/claims-double.wav"
put_bytes "$work/claims-double.wav" 40 $(le32 $((2 * song_data)))
sox -R "$work/song.wav" "$work/song.flac" && sox -R "$work/song.wav" "$work/song.aiff" || { echo "FAIL: no FLAC or AIFF"; exit 1; }
head -c 100 "$work/song.flac" >"$work/cut-100.flac"
head -c 512 "$work/song.flac" >"$work/cut-512.flac"
comm=$(grep -obUaP 'COMM' "$work/song.aiff" | sed -n 1p | cut -d: -f1)
ssnd=$(grep -obUaP 'SSND' "$work/song.aiff" | sed -n 1p | cut -d: -f1)
head -c $((ssnd + 16)) "$work/song.aiff" >"$work/header-only.aiff"
cp "$work/song.aiff" "$work/huge-count.aiff"
put_bytes "$work/huge-count.aiff" $((comm + 10)) $(be32 4294967295)
put_bytes "$work/huge-count.aiff" $((ssnd + 4)) $(be32 4294967295)
long_name="$(printf 'n%.0s' $(seq 246)).mp4"
# 5.1: L, R, Ls, Rs pink noise, dialogue-like 1 kHz in the centre, a 40 Hz LFE.
sox -R -q -n -r 48000 -c 6 -b 24 "$work/surround.wav" synth 6 pinknoise pinknoise sine 1000 sine 40 pinknoise pinknoise \
    remix 1v0.2 2v0.2 3v0.5 4v0.5 5v0.15 6v0.15 || { echo "FAIL: no 5.1 file"; exit 1; }
ffmpeg -v error -i "$work/surround.wav" -ac 2 -c:a pcm_f32le "$work/surround-ffmpeg-stereo.wav" ||
    { echo "FAIL: no downmix"; exit 1; }
sox -R -q -n -r 48000 -c 6 -b 24 "$work/centre.wav" synth 4 sine 1000 remix 0 0 1v0.5 0 0 0 || { echo "FAIL: no centre file"; exit 1; }
fade='min(1,min(t/0.25,(3-t)/0.25))'
ffmpeg -v error -f lavfi -i "aevalsrc='0.891*sin(2*PI*30000*t)*$fade|0.891*sin(2*PI*30000*t)*$fade':s=96000:d=3" \
    -c:a pcm_f32le "$work/ultrasonic.wav" || { echo "FAIL: no 30 kHz tone"; exit 1; }
sox -R -q -n -r 22050 -c 2 -b 16 "$work/low-rate.wav" synth 5 pinknoise vol 0.5 || { echo "FAIL: no 22.05 kHz file"; exit 1; }
sox -R -q -n -r 48000 -c 2 -b 16 "$work/twelve.wav" synth 12 pinknoise vol 0.5 || { echo "FAIL: no 12 s file"; exit 1; }
# The reference: SoX's own band-limited resampling to the film's rate, through the film's
# AAC encoder and bit rate (the codec alone moves pink noise by about 0.13 LU).
sox -R "$work/low-rate.wav" -r 48000 -e floating-point -b 32 "$work/low-rate-sox-48k.wav" &&
    ffmpeg -v error -i "$work/low-rate-sox-48k.wav" -c:a aac -b:a 192k "$work/low-rate-reference.m4a" ||
    { echo "FAIL: no resampled reference"; exit 1; }

# The full disk: a 1 MiB tmpfs holding an older film of 900 kB, so the new one cannot fit.
mkdir -p "$disk"
mount -t tmpfs -o size=1m tmpfs "$disk" || { echo "FAIL: could not mount a tmpfs for the full-disk case (the test runs as root)"; exit 1; }
head -c 900000 /dev/urandom >"$disk/film.mp4"
disk_sum=$(checksum "$disk/film.mp4")
# An older film at a path that a good render replaces.
head -c 5000 /dev/urandom >"$work/replaced.mp4"

quick="ZIVU_FILM=3 ZIVU_SCALE=0.25 ZIVU_DUR=2"
# name | expected status | expected line (after "ZIVU offline: ") | environment
cases=(
    "unreadable|1|could not open $work/noise.mp3: not an audio file that can be read|ZIVU_AUDITION=$work/noise.mp3 ZIVU_OUT=$work/unreadable.mp4"
    "cut-m4a|1|could not open $work/cut.m4a: not an audio file that can be read|ZIVU_AUDITION=$work/cut.m4a ZIVU_OUT=$work/cut.mp4"
    "no-out|1|ZIVU_OUT is not set: it names the film to write|ZIVU_AUDITION=$work/song.wav"
    "no-audition|1|ZIVU_AUDITION is not set: it names the audio file to film|ZIVU_OUT=$work/no-audition.mp4"
    "out-is-in|1|ZIVU_OUT names the audio file itself: $work/song.wav|ZIVU_AUDITION=$work/song.wav ZIVU_OUT=$work/song.wav"
    "out-is-in-by-link|1|ZIVU_OUT names the audio file itself: $work/song link.wav|ZIVU_AUDITION=$work/song.wav ZIVU_OUT=$work/song link.wav"
    "fifo|1|could not open $work/pipe.wav: not a regular file|ZIVU_AUDITION=$work/pipe.wav ZIVU_OUT=$work/fifo.mp4"
    "folder|1|could not open $work/folder.wav: not a regular file|ZIVU_AUDITION=$work/folder.wav ZIVU_OUT=$work/folder.mp4"
    "start-past-end|1|ZIVU_START (5.00 s) is at or past the end of the file (3.00 s)|ZIVU_AUDITION=$work/song.wav ZIVU_OUT=$work/past.mp4 ZIVU_START=5"
    "full-disk|1|could not write the film (0xFFFFFFE4: No space left on device): $disk/film.mp4|ZIVU_AUDITION=$work/twelve.wav ZIVU_OUT=$disk/film.mp4 ZIVU_FILM=1 ZIVU_SCALE=1 ZIVU_DUR=12"
    "replace|0|wrote $work/replaced.mp4|ZIVU_AUDITION=$work/song.wav ZIVU_OUT=$work/replaced.mp4"
    "short|0|wrote $work/short.mp4 (0.20 s of audio: the file ends there)|ZIVU_AUDITION=$work/short.wav ZIVU_OUT=$work/short.mp4"
    "rate-1|1|cannot film $work/rate-1.wav: its sample rate of 1 Hz is outside 8000 to 768000 Hz|ZIVU_AUDITION=$work/rate-1.wav ZIVU_OUT=$work/rate-1.mp4"
    "rate-5|1|cannot film $work/rate-5.wav: its sample rate of 5 Hz is outside 8000 to 768000 Hz|ZIVU_AUDITION=$work/rate-5.wav ZIVU_OUT=$work/rate-5.mp4"
    "cut-100-flac|1|could not open $work/cut-100.flac: holds no audio|ZIVU_AUDITION=$work/cut-100.flac ZIVU_OUT=$work/cut-100.mp4"
    "cut-512-flac|1|could not open $work/cut-512.flac: holds no audio|ZIVU_AUDITION=$work/cut-512.flac ZIVU_OUT=$work/cut-512.mp4"
    "header-only-aiff|1|could not open $work/header-only.aiff: holds no audio|ZIVU_AUDITION=$work/header-only.aiff ZIVU_OUT=$work/header-only.mp4"
    "seven-bits|1|could not open $work/seven-bits.wav: 7-bit samples cannot be decoded|ZIVU_AUDITION=$work/seven-bits.wav ZIVU_OUT=$work/seven-bits.mp4"
    "claims-double|0|wrote $work/claims-double.mp4 (3.00 s of audio: the file ends there)|ZIVU_AUDITION=$work/claims-double.wav ZIVU_OUT=$work/claims-double.mp4 ZIVU_DUR=8"
    "huge-count|0|wrote $work/huge-count.mp4 (3.00 s of audio: the file ends there)|ZIVU_AUDITION=$work/huge-count.aiff ZIVU_OUT=$work/huge-count.mp4 ZIVU_DUR=8"
    "long-name|0|wrote $work/$long_name|ZIVU_AUDITION=$work/song.wav ZIVU_OUT=$work/$long_name"
    "surround|0|wrote $work/surround.mp4|ZIVU_AUDITION=$work/surround.wav ZIVU_OUT=$work/surround.mp4 ZIVU_DUR=6"
    "centre|0|wrote $work/centre.mp4|ZIVU_AUDITION=$work/centre.wav ZIVU_OUT=$work/centre.mp4 ZIVU_DUR=4"
    "ultrasonic|0|wrote $work/ultrasonic.mp4|ZIVU_AUDITION=$work/ultrasonic.wav ZIVU_OUT=$work/ultrasonic.mp4 ZIVU_DUR=3"
    "low-rate|0|wrote $work/low-rate.mp4|ZIVU_AUDITION=$work/low-rate.wav ZIVU_OUT=$work/low-rate.mp4 ZIVU_DUR=5"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name status line environment <<<"$row"
    # The environment column splits at spaces that are not inside a path given here.
    mapfile -t words < <(echo "$environment" | sed -E 's/ (ZIVU_[A-Z0-9]+=)/\n\1/g')
    render_offline "$name" $quick "${words[@]}"
done
wait_renders

for row in "${cases[@]}"; do
    IFS='|' read -r name status line environment <<<"$row"
    got_status=$(cat "$work/$name.rc")
    own=$(own_lines "$work/$name.err")
    [ "$got_status" = "$status" ] || { fail "$name: exit status $got_status (expected $status); own lines: $own"; continue; }
    [ "$own" = "ZIVU offline: $line" ] || { fail "$name: own lines on stderr were: $own"; continue; }
    echo "ok: $name: status $got_status, \"$own\""
done

[ "$(checksum "$work/song.wav")" = "$song_sum" ] || fail "the song was changed"
[ -L "$work/song link.wav" ] || fail "the link to the song was replaced"
for film in unreadable cut fifo folder past no-audition rate-1 rate-5 cut-100 cut-512 header-only seven-bits; do
    [ -e "$work/$film.mp4" ] && fail "a film was left at $work/$film.mp4"
done
[ "$(checksum "$disk/film.mp4")" = "$disk_sum" ] || fail "full disk: the older film was changed"
# The film's log ends where the render stopped writing: at the first refused write, seconds
# into the 12 s film, not at its end.
last_pts=$(sed -n 's/.*END  audio .*, video pts \([0-9.]*\)s,.*/\1/p' "$work/home-full-disk/ZIVU/zivufilm.log")
if above 6 "$last_pts"; then
    echo "ok: full disk: the render stopped writing at $last_pts s of its 12 s film"
else
    fail "full disk: the render went on to ${last_pts:-?} s of its 12 s film after the disk was full"
fi
[ "$(ls -A "$disk")" = "film.mp4" ] || fail "full disk: left behind: $(ls -A "$disk")"
[ "$(part_files "$work")" -eq 0 ] || fail "partial files were left: $(find "$work" -name '*.part-*')"
echo "ok: the song, the older films and the folders are as they were; no partial file"

[ "$(stream_field "$work/replaced.mp4" v:0 codec_name)" = h264 ] || fail "replace: the older film was not replaced by the new one"

duration=$(stream_field "$work/short.mp4" v:0 duration)
within "$duration" 0.2 0.05 || fail "short: the film lasts $duration s, not 0.2 s"
echo "ok: a 0.2 s file gives a film of $duration s"
for film in claims-double huge-count; do
    duration=$(stream_field "$work/$film.mp4" v:0 duration)
    audio=$(stream_field "$work/$film.mp4" a:0 duration)
    within "$duration" 3 0.05 && within "$audio" 3 0.1 ||
        fail "$film: the film lasts $duration s (its audio $audio s), not the 3 s the file holds"
    echo "ok: $film: a file holding 3 s gives a film of $duration s, its audio $audio s"
done
[ "$(stream_field "$work/$long_name" v:0 codec_name)" = h264 ] || fail "long-name: no film under the 250-byte name"

reference=$(integrated_loudness -i "$work/surround-ffmpeg-stereo.wav")
filmed=$(integrated_loudness -i "$work/surround.mp4")
within "$filmed" "$reference" 0.5 || fail "surround: the film reads $filmed LUFS, ffmpeg's stereo downmix $reference LUFS"
echo "ok: the 5.1 film reads $filmed LUFS, ffmpeg's stereo downmix $reference LUFS"
# The centre's 1 kHz at 0.5 reaches each side at -3 dB: RMS 0.5 / sqrt(2) / sqrt(2) = -12.04 dBFS.
centre=$(level "$work/centre.mp4" "RMS level dB")
within "$centre" -12.04 0.5 || fail "centre: the film's audio is at $centre dBFS RMS, expected -12.04"
echo "ok: the centre channel alone films at $centre dBFS RMS"

peak=$(level "$work/ultrasonic.mp4" "Peak level dB")
[ "$peak" = "-inf" ] || above -90 "$peak" || fail "ultrasonic: the film's audio peaks at $peak dBFS (a 30 kHz tone folded back)"
echo "ok: a 30 kHz tone at 96 kHz leaves a film peaking at $peak dBFS"
source_loudness=$(precise_loudness "$work/low-rate-reference.m4a")
filmed=$(precise_loudness "$work/low-rate.mp4")
within "$filmed" "$source_loudness" 0.1 || fail "low-rate: the film reads $filmed LUFS, the reference $source_loudness LUFS"
echo "ok: the 22.05 kHz file films at $filmed LUFS, its reference at $source_loudness LUFS"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "the offline render behaves as a batch tool"
