#!/usr/bin/env bash
# `cmake --install` as a packager, a user with another prefix and a user without root do it:
#   1. DESTDIR=STAGING/root, prefix /usr: every file in its place, the menu entry valid and
#      starting /usr/bin/zivu. The host and application tests use this tree afterwards.
#   2. --prefix STAGING/prefix (given only at install time): the same files there, and the
#      menu entry starts the program at that path.
#   3. scripts/install-user.sh with HOME=STAGING/home, twice (the second replaces the first):
#      the application under ~/.local and the plug-in in ~/.vst3, nothing of it elsewhere.
# Usage: run_install.sh BUILD_DIR STAGING_DIR FILES_LIST ARCH
set -uo pipefail
build="$1"
staging="$2"
files_list="$3"
arch="$4"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"

fail() {
    echo "FAIL: $*"
    exit 1
}
source "$(dirname "$0")/install_checks.sh"

rm -rf "$staging"
mkdir -p "$staging"

DESTDIR="$staging/root" cmake --install "$build" --prefix /usr --strip >"$staging/root.log" 2>&1 ||
    fail "install with DESTDIR: $(tail -5 "$staging/root.log")"
check_tree "$staging/root/usr" /usr/bin/zivu
echo "ok: DESTDIR and prefix /usr: every file in its place, the menu entry valid"

cmake --install "$build" --prefix "$staging/prefix" --strip >"$staging/prefix.log" 2>&1 ||
    fail "install with --prefix: $(tail -5 "$staging/prefix.log")"
check_tree "$staging/prefix" "$staging/prefix/bin/zivu"
echo "ok: --prefix at install time: the same files, and the menu entry starts the program there"

home="$staging/home"
mkdir -p "$home"
for round in first second; do
    HOME="$home" "$source_dir/scripts/install-user.sh" "$build" >"$staging/user.log" 2>&1 ||
        fail "scripts/install-user.sh ($round): $(tail -5 "$staging/user.log")"
done
found=$(cd "$home" && find . -type f -o -type l | sed 's|^\./||' | sort)
expected=$( (expected_files | grep -v '^lib/vst3/' | sed 's|^|.local/|'; expected_files | grep '^lib/vst3/' | sed 's|^lib/vst3/|.vst3/|') | sort)
[ "$found" = "$expected" ] || fail "per-user files differ:"$'\n'"$(diff <(echo "$expected") <(echo "$found"))"
[ -z "$(find "$home/.vst3" -mindepth 1 -maxdepth 1 ! -name ZIVU.vst3)" ] || fail "the install left something else in ~/.vst3"
grep -qx "Exec=$home/.local/bin/zivu %f" "$home/.local/share/applications/com.quillfen.ZIVU.desktop" ||
    fail "the per-user menu entry does not start ~/.local/bin/zivu"
echo "ok: per user: the application under ~/.local, the plug-in in ~/.vst3, twice over"
