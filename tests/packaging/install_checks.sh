# Sourced by the install and package tests: checks of an installed tree. Expects fail.
# The test passes the list of files (relative to the prefix) and the plug-in's architecture
# folder as $files_list and $arch.

# expected_files: the files an install puts under its prefix, sorted.
expected_files() { sed "s|@ARCH@|$arch|" "$files_list" | sort; }

# check_tree PREFIX_DIR EXEC: the files under PREFIX_DIR are exactly the expected ones; the
# program and the plug-in are stripped ELF files, the plug-in exports the VST3 entry points;
# the menu entry is valid, starts EXEC (the program's path once installed) and names the
# icon installed; each picture of the icon is of its folder's size.
check_tree() {
    local dir="$1" exec="$2" found entry so png size
    found=$(cd "$dir" && find . -type f -o -type l | sed 's|^\./||' | sort)
    [ "$found" = "$(expected_files)" ] ||
        fail "files under $dir differ from the list:"$'\n'"$(diff <(expected_files) <(echo "$found"))"

    [ -x "$dir/bin/zivu" ] || fail "bin/zivu is not executable"
    grep -q '^ELF 64-bit .* executable.*, stripped$' <<<"$(file -b "$dir/bin/zivu")" ||
        fail "bin/zivu is not a stripped executable: $(file -b "$dir/bin/zivu")"
    so="$dir/lib/vst3/ZIVU.vst3/Contents/$arch-linux/ZIVU.so"
    grep -q '^ELF 64-bit .* shared object.*, stripped$' <<<"$(file -b "$so")" ||
        fail "ZIVU.so is not a stripped shared object: $(file -b "$so")"
    for symbol in GetPluginFactory ModuleEntry ModuleExit; do
        grep -qw "$symbol" <<<"$(nm -D --defined-only "$so")" || fail "ZIVU.so does not export $symbol"
    done

    entry="$dir/share/applications/com.quillfen.ZIVU.desktop"
    local report
    report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate failed: $report"
    [ -z "$report" ] || fail "desktop-file-validate: $report"
    desktop_value() { sed -n "s/^$1=//p" "$entry"; }
    [ "$(desktop_value Exec)" = "$exec %f" ] || fail "Exec is \"$(desktop_value Exec)\", not \"$exec %f\""
    [ "$(desktop_value TryExec)" = "$exec" ] || fail "TryExec is \"$(desktop_value TryExec)\""
    [ "$(desktop_value Icon)" = com.quillfen.ZIVU ] || fail "Icon is \"$(desktop_value Icon)\""
    [ "$(desktop_value Name)" = ZIVU ] || fail "Name is \"$(desktop_value Name)\""
    [ -n "$(desktop_value Comment)" ] || fail "no Comment"
    [ "$(desktop_value Categories)" = "AudioVideo;Audio;Video;" ] || fail "Categories: $(desktop_value Categories)"
    for type in audio/x-wav audio/x-aiff audio/flac audio/mpeg audio/mp4 audio/x-vorbis+ogg; do
        grep -qx "$type" <<<"$(desktop_value MimeType | tr ';' '\n')" || fail "MimeType lacks $type"
    done

    local svg="$dir/share/icons/hicolor/scalable/apps/com.quillfen.ZIVU.svg"
    grep -q '<svg ' "$svg" && [ "$(rsvg-convert --width=64 --height=64 "$svg" | identify -format '%m %wx%h' -)" = "PNG 64x64" ] ||
        fail "the icon's drawing is not an SVG that renders"
    for png in "$dir"/share/icons/hicolor/*x*/apps/com.quillfen.ZIVU.png; do
        size=$(basename "$(dirname "$(dirname "$png")")")
        [ "$(identify -format '%m %wx%h' "$png")" = "PNG $size" ] || fail "$png is not a $size PNG"
    done
}
