#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; does nothing
# when they are all there already.
set -euo pipefail

packages=(
    juce-modules-source cmake ninja-build pkg-config g++ ccache
    libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
    libpulse-dev pulseaudio pulseaudio-utils libasound2-plugins
    libflac-dev libvorbis-dev libogg-dev
    libcurl4-gnutls-dev libx11-dev libgl-dev libglx-dev libpng-dev libjpeg-dev libfreetype-dev libfontconfig-dev
    xvfb xauth libgl1-mesa-dri xdotool x11-utils imagemagick openbox
    sox fonts-dejavu-core libgtest-dev libbenchmark-dev libebur128-dev python3 time
    librsvg2-bin desktop-file-utils dpkg-dev file procps
)

missing=()
for p in "${packages[@]}"; do
    if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
