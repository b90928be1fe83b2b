# Sourced by the test scripts: measures regions of screenshots with ImageMagick. A region
# is X Y W H in image pixels. Shares are printed as fractions 0..1.

# colour_share IMAGE X Y W H COLOUR: the share of pixels within 2% of COLOUR (#rrggbb).
colour_share() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -fuzz 2% -fill white -opaque "$6" -fill black +opaque white \
        -colorspace gray -format '%[fx:mean]' info:
}

# exact_share IMAGE X Y W H COLOUR: the share of pixels within 0.2% of COLOUR, for colours
# that the program paints flat (a menu's or a panel's face) and drawn tiles rarely hit.
exact_share() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -fuzz 0.2% -fill white -opaque "$6" -fill black +opaque white \
        -colorspace gray -format '%[fx:mean]' info:
}

# bright_share IMAGE X Y W H LEVEL: the share of pixels whose grey level exceeds LEVEL (0..255).
bright_share() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -threshold "$(($6 * 100 / 255))%" \
        -format '%[fx:mean]' info:
}

# differing_pixels IMAGE_A IMAGE_B X Y W H: how many pixels of the region differ by more
# than 8% between the two images.
differing_pixels() {
    local a b
    a=$(mktemp --suffix=.png)
    b=$(mktemp --suffix=.png)
    convert "$1" -crop "$5x$6+$3+$4" +repage "$a"
    convert "$2" -crop "$5x$6+$3+$4" +repage "$b"
    compare -metric AE -fuzz 8% "$a" "$b" null: 2>&1 | cut -d' ' -f1
    rm -f "$a" "$b"
}

# text_runs IMAGE X Y W H LEVEL: the runs of columns of the region that hold a pixel
# brighter than LEVEL, one "FIRST LAST" line each (x relative to the region); gaps of up
# to 10 columns (between the letters of one word) do not end a run.
text_runs() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -threshold "$(($6 * 100 / 255))%" \
        -scale "$4x1!" -depth 8 txt:- | awk -F'[,:() ]+' '
        /^[0-9]/ { if ($3 + 0 > 0) lit[$1] = 1 }
        END {
            first = -1; last = -100
            for (x = 0; x < '"$4"'; ++x) {
                if (!(x in lit)) continue
                if (x - last > 11) { if (first >= 0) print first, last; first = x }
                last = x
            }
            if (first >= 0) print first, last
        }'
}

# at_least VALUE LIMIT / below VALUE LIMIT: numeric comparisons of fractions.
at_least() { awk -v v="$1" -v l="$2" 'BEGIN { exit !(v >= l) }'; }
below() { awk -v v="$1" -v l="$2" 'BEGIN { exit !(v < l) }'; }

# colour_box IMAGE X Y W H COLOUR: "X Y W H" (relative to the region) of the smallest
# rectangle that holds every solid patch (9 x 9 pixels or more) of pixels within 0.5% of
# COLOUR, such as a panel's face; stray pixels of the colour elsewhere do not count.
# Nothing when there is none.
colour_box() {
    local box
    box=$(convert "$1" -crop "$4x$5+$2+$3" +repage -fuzz 0.5% -fill white -opaque "$6" -fill black +opaque white \
        -morphology Open Square:4 -bordercolor black -border 1 -trim -format '%w %h %X %Y' info: 2>/dev/null) ||
        return 1
    read -r bw bh bx by <<<"$box"
    [ "$bw" -gt 1 ] && [ "$bh" -gt 1 ] || return 1
    echo "$((bx - 1)) $((by - 1)) $bw $bh"
}
