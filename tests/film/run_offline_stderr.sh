#!/usr/bin/env bash
# An offline render of the real standalone binary writes its result line on the standard
# error stream and nothing else: it opens no audio device, so no audio back-end writes its
# own lines (JACK's probing, ALSA's complaints). Each render ends by itself; its whole
# standard error is compared byte for byte:
#   - a film written, with a fresh home folder;
#   - a film written with a stored device set-up in the settings (the user chose a device),
#     which stays on disk as it was;
#   - a render that cannot start (its output folder does not exist).
set -uo pipefail
app="$1"

here="$(dirname "$0")"
source "$here/film_tools.sh"
begin_offline_test

sox -R -q -n -r 48000 -c 2 -b 16 "$work/music.wav" synth 2 pinknoise vol 0.5 || { echo "FAIL: no test signal"; exit 1; }
mkdir -p "$work/home-stored/.config"
settings="$work/home-stored/.config/ZIVU.settings"
cat >"$settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="ALSA" audioOutputDeviceName="default" audioInputDeviceName="default"
                 audioDeviceRate="44100.0" audioDeviceBufferSize="512"/>
  </VALUE>
</PROPERTIES>
XML
stored_sum=$(md5sum <"$settings")

# name | ZIVU_OUT | the whole standard error
cases=(
    "fresh|$work/fresh.mp4|ZIVU offline: wrote $work/fresh.mp4"
    "stored|$work/stored.mp4|ZIVU offline: wrote $work/stored.mp4"
    "no-folder|$work/no such folder/film.mp4|"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name out _ <<<"$row"
    render_offline "$name" ZIVU_AUDITION="$work/music.wav" ZIVU_OUT="$out" ZIVU_DUR=1 ZIVU_FILM=3 ZIVU_SCALE=0.25
done
wait_renders

for row in "${cases[@]}"; do
    IFS='|' read -r name out expected <<<"$row"
    status=$(cat "$work/$name.rc")
    err="$work/$name.err"
    if [ "$name" = no-folder ]; then
        # One line of its own: "ZIVU offline: " and the cause, ended by a line break.
        if [ "$status" -eq 0 ] || [ "$status" -ge 124 ]; then
            fail "$name: exit status $status"
        elif [ "$(wc -l <"$err")" -ne 1 ] || [ -n "$(tail -c 1 "$err")" ] || ! grep -q '^ZIVU offline: [^[:space:]]' <<<"$(sed -n 1p "$err")"; then
            fail "$name: the standard error was: $(cat -A "$err")"
        else
            echo "ok: $name: status $status, the standard error is one line: $(cat "$err")"
        fi
        continue
    fi
    if [ "$status" != 0 ]; then
        fail "$name: exit status $status; standard error: $(cat -A "$err")"
    elif ! cmp -s <(printf '%s\n' "$expected") "$err"; then
        fail "$name: the standard error was: $(cat -A "$err")"
    else
        echo "ok: $name: the standard error is exactly \"$expected\""
    fi
done
[ "$(md5sum <"$settings")" = "$stored_sum" ] || fail "stored: the settings file was changed"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "every offline render wrote its result line and nothing else"
