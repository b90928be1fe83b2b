#!/usr/bin/env bash
# An offline render of the real standalone application leaves the user's saved settings
# (~/.config/ZIVU.settings) and preferences ($XDG_CONFIG_HOME/Quillfen/ZIVU/prefs.xml)
# exactly as it found them, whatever look and source its variables ask for, under a private
# home and configuration folder on a private Xvfb display.
#
#  1. With no settings and no preferences yet, the render creates neither.
#  2. With settings kept by an ordinary run and preferences choosing system audio, the
#     render (its own tiles, grid and palette, system audio asked for) leaves both files
#     byte for byte as they were, and the next ordinary run still opens with the look the
#     user left.
set -uo pipefail
app="$1"
close_window="$2"
state_tool="$3"

source "$(dirname "$0")/../tools/app_script.sh"

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
unset ZIVU_SOURCE ZIVU_TILES ZIVU_LAYOUT ZIVU_PALETTE ZIVU_AUDITION ZIVU_OFFLINE ZIVU_FILM ZIVU_FILM_LOOK
# No sound server: asking for system audio fails, as it may in a scripted render.
export PULSE_SERVER="unix:$work/no-sound-server"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$TMPDIR"
settings="$HOME/.config/ZIVU.settings"
prefs="$XDG_CONFIG_HOME/Quillfen/ZIVU/prefs.xml"
tone="$work/tone.wav"
sox -R -q -n -r 48000 -c 2 -b 16 "$tone" synth 2 sine 440 vol 0.5 || fail "no test file"

start_xvfb || fail "no X display"
"$close_window" --atoms

# render NAME: an offline film of the tone with a look and source of its own.
render() {
    rm -f "$work/$1.mp4"
    env ZIVU_OFFLINE=1 ZIVU_AUDITION="$tone" ZIVU_OUT="$work/$1.mp4" ZIVU_DUR=1 ZIVU_W=320 ZIVU_H=240 \
        ZIVU_TILES=100,102,104 ZIVU_LAYOUT=7 ZIVU_PALETTE=9 ZIVU_SOURCE=1 ZIVU_FILM_LOOK="1|A TITLE|AN ARTIST||1" \
        timeout 300 "$app" >"$work/app.out" 2>"$work/app.err" || fail "the offline render failed ($1)"
    grep -qxF "ZIVU offline: wrote $work/$1.mp4" "$work/app.err" || fail "the offline render wrote no film ($1)"
}
# config_files: every file under the two configuration folders, with its checksum.
config_files() { find "$HOME/.config" "$XDG_CONFIG_HOME" -type f -exec sha256sum {} + 2>/dev/null | sort; }

# ---- 1. Nothing kept yet ----
render first
[ -e "$settings" ] && fail "the render created the settings: $(cat "$settings")"
[ -e "$prefs" ] && fail "the render created the preferences: $(cat "$prefs")"
[ -z "$(config_files)" ] || fail "the render left files in the configuration folders: $(config_files)"
echo "ok: with nothing kept yet, the render creates no settings and no preferences"

# ---- 2. Settings and preferences of the user's own ----
app_env=()
start_app ordinary
quit_app ordinary
grep -q 'name="filterState"' "$settings" || fail "the ordinary run kept no state"
"$state_tool" print "$settings" >"$work/state-before.txt" || fail "the settings hold no readable state"
mkdir -p "$(dirname "$prefs")"
cat >"$prefs" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="source" val="1"/>
  <VALUE name="pinned" val="0"/>
  <VALUE name="filmDir" val="/films of mine"/>
</PROPERTIES>
XML
cp "$settings" "$work/settings-before"
cp "$prefs" "$work/prefs-before"
before=$(config_files)

render second
changes() { diff "$1" "$2" | tr '\n' ' '; }
cmp -s "$settings" "$work/settings-before" ||
    fail "the render changed the settings: $("$state_tool" print "$settings" | changes "$work/state-before.txt" -)"
cmp -s "$prefs" "$work/prefs-before" || fail "the render changed the preferences: $(changes "$work/prefs-before" "$prefs")"
[ "$(config_files)" = "$before" ] || fail "the render changed the configuration folders: $(config_files)"
echo "ok: the render leaves the settings and the preferences byte for byte as they were"

start_app after
quit_app after
"$state_tool" print "$settings" >"$work/state-after.txt" || fail "the settings hold no readable state after"
for key in tiles layout palette preset filmTitle; do
    [ "$(grep "^$key=" "$work/state-after.txt")" = "$(grep "^$key=" "$work/state-before.txt")" ] ||
        fail "the next window did not open with the user's $key: $(grep "^$key=" "$work/state-after.txt")"
done
echo "ok: the next ordinary run opens with the look the user left"
