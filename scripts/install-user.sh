#!/usr/bin/env bash
# Installs ZIVU for the current user, without root: the application with its menu entry and
# icon under ~/.local (~/.local/bin/zivu), and the plug-in in ~/.vst3, where hosts look for
# it. Builds the application and the plug-in first; given a build folder, installs what is
# built there.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -gt 0 ]; then
    build="$1"
else
    scripts/build.sh ZIVU_Standalone ZIVU_VST3 zivu_icons
    build=build
fi

cmake --install "$build" --strip --prefix "$HOME/.local" --component application

# The plug-in is installed beside ~/.vst3 first and then takes the old one's place.
mkdir -p "$HOME/.vst3"
staging=$(mktemp -d "$HOME/.vst3/.zivu-install.XXXXXX")
trap 'rm -rf "$staging"' EXIT
cmake --install "$build" --strip --prefix "$staging" --component plugin
rm -rf "$HOME/.vst3/ZIVU.vst3"
mv "$staging/lib/vst3/ZIVU.vst3" "$HOME/.vst3/ZIVU.vst3"

echo "Installed $HOME/.local/bin/zivu (ZIVU in the desktop's menu) and the plug-in $HOME/.vst3/ZIVU.vst3"
