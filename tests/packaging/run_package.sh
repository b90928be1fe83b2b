#!/usr/bin/env bash
# The Debian package, made by CPack from the install rules into OUT_DIR: its file name,
# its files (dpkg-deb -c) as an install under /usr puts them, and its fields (dpkg-deb -f):
# a dependency on the package of every library that the program and the plug-in link, and
# on the fonts the framework finds through fontconfig's configuration.
# Usage: run_package.sh BUILD_DIR OUT_DIR FILES_LIST ARCH VERSION
set -uo pipefail
build="$1"
out="$2"
files_list="$3"
arch="$4"
version="$5"

fail() {
    echo "FAIL: $*"
    exit 1
}
source "$(dirname "$0")/install_checks.sh"

rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || fail "cpack: $(tail -5 "$out/cpack.log")"
deb_arch=$(dpkg --print-architecture)
deb="$out/zivu_${version}_${deb_arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(cd "$out" && ls ./*.deb 2>/dev/null)"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zivu ] || fail "Package is \"$(field Package)\""
[ "$(field Version)" = "$version" ] || fail "Version is \"$(field Version)\""
[ "$(field Architecture)" = "$deb_arch" ] || fail "Architecture is \"$(field Architecture)\""
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "no Maintainer or Description"

# The files, as dpkg would unpack them (directories aside).
listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort)
[ "$listed" = "$(expected_files)" ] || fail "the package's files differ:"$'\n'"$(diff <(expected_files) <(echo "$listed"))"
dpkg-deb -x "$deb" "$out/unpacked" || fail "the package does not unpack"
check_tree "$out/unpacked/usr" /usr/bin/zivu
echo "ok: $(basename "$deb") holds every file in its place under /usr, the menu entry starting /usr/bin/zivu"

# Depends: the package names, without versions.
depends=$(field Depends | tr ',' '\n' | sed -E 's/^ +//; s/ .*//' | sort -u)
needs() { grep -qx "$1" <<<"$depends" || fail "Depends lacks $1 ($2): $(field Depends)"; }
for binary in "$out/unpacked/usr/bin/zivu" "$out/unpacked/usr/lib/vst3/ZIVU.vst3/Contents/$arch-linux/ZIVU.so"; do
    for library in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        path=$(ldconfig -p | awk -v lib="$library" '! done && $1 == lib && /x86-64|'"$deb_arch"'/ { print $NF; done = 1 }')
        [ -n "$path" ] || fail "$library, which $(basename "$binary") links, is not on this system"
        owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | sed -n '1s/:.*//p')
        [ -n "$owner" ] || owner=$(dpkg -S "$path" 2>/dev/null | sed -n '1s/:.*//p')
        [ -n "$owner" ] || fail "no package holds $path"
        needs "$owner" "$library"
    done
done
# The families the program needs by name, so a change in how they are found shows here too.
for family in libavcodec libavformat libavutil libswresample libx11- libgl1 libpulse libcurl3-gnutls \
    libfreetype libasound; do
    grep -q "^$family" <<<"$depends" || fail "Depends names no $family package: $(field Depends)"
done
needs fonts-dejavu-core "the framework's default faces"
needs fontconfig-config "the font folders the framework reads from /etc/fonts/fonts.conf"
echo "ok: Depends: $(field Depends)"
