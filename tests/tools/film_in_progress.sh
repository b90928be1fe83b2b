# Sourced by the test scripts that watch a film being written. A film has no name until it
# is complete (on a file system that cannot do that it is a part file beside its name,
# "<name>.part-..."), so it is found among the files the program has open.

# film_being_written PID FOLDER: prints the size in bytes of the film that the process PID
# is writing in FOLDER; prints nothing and returns 1 when it writes none there.
film_being_written() {
    local folder fd target
    folder=$(realpath "$2" 2>/dev/null) || return 1
    for fd in /proc/"$1"/fd/*; do
        target=$(readlink "$fd" 2>/dev/null) || continue
        case "$target" in
            "$folder"/\#*" (deleted)" | "$folder"/*.part-*)
                stat -L -c %s "$fd" 2>/dev/null && return 0
                ;;
        esac
    done
    return 1
}
