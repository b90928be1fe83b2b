# Sourced by the scripts that film with the real standalone binary: a home folder prepared
# for a film.

# film_folder_prefs HOME FILMS: the application's preferences name FILMS as the films'
# folder (which need not exist yet).
film_folder_prefs() {
    mkdir -p "$1/.config/Quillfen/ZIVU"
    cat >"$1/.config/Quillfen/ZIVU/prefs.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="filmDir" val="$2"/>
</PROPERTIES>
EOF
}

# noting_xdg_open BIN LOG: BIN/xdg-open, a stand-in that notes the folder a saved film is
# announced with in LOG instead of showing it (put BIN first on PATH).
noting_xdg_open() {
    mkdir -p "$1"
    cat >"$1/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >>"$2"
EOF
    chmod +x "$1/xdg-open"
}

# input_only_audio HOME: the application's saved audio set-up (as its audio settings dialog
# writes it) records from the sound server's default device and plays to none. With an
# output device as well, the framework's ALSA thread waits up to 2 s for the output after an
# underrun on PulseAudio's ALSA plug-in whenever the machine is busy, and the input of that
# wait is lost; with input alone the device keeps time with the clock.
input_only_audio() {
    mkdir -p "$1/.config"
    cat >"$1/.config/ZIVU.settings" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="ALSA" audioOutputDeviceName="" audioDeviceRate="48000"
                 audioInputDeviceName="Playback/recording through the PulseAudio sound server"/>
  </VALUE>
</PROPERTIES>
EOF
}

# film_announced LOG FILMS: waits (a minute at most, a limit that only ends a hung test)
# until the application ($app_pid) has announced its saved film in LOG (noting_xdg_open's);
# otherwise says why and returns 1.
film_announced() {
    for _ in $(seq 600); do
        [ -s "$1" ] && return 0
        kill -0 "$app_pid" 2>/dev/null || { echo "the application ended during the film"; return 1; }
        sleep 0.1
    done
    echo "no film was announced within 60 s: $(ls -la "$2" 2>&1)"
    return 1
}
